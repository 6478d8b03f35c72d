// SPDX-License-Identifier: Zlib
#pragma once

// Libraries mapped at run time, only by the runs that use them, through a
// table of the functions wanted. A table is a struct of function pointers
// alone, filled here by name; the library's headers give the types, and
// nothing links against the library.

#include <stddef.h>

// Maps library (a soname, found as the dynamic loader finds any) and fills
// table's count pointers, in order, with the functions prefix + names[i].
// False when the library is missing or lacks one of them: error then holds
// the loader's reason, cut to size bytes, and the table is unusable. The
// library stays mapped once the table is filled.
bool LoadLibraryFunctions(const char* library, const char* prefix, const char* const* names,
                          void* table, size_t count, char* error, size_t size);

// Fills a struct of function pointers declared from the same list of names
// that gives the names here.
template <typename Table, size_t count>
bool LoadLibraryTable(const char* library, const char* prefix, const char* const (&names)[count],
                      Table* table, char* error, size_t size) {
  static_assert(sizeof(Table) == count * sizeof(void (*)()), "one function pointer per name");
  return LoadLibraryFunctions(library, prefix, names, table, count, error, size);
}
