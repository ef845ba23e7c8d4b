// The runtime's file status under the platform's names: struct _stat and _stat.
#pragma once

#include_next <sys/stat.h>

#ifdef __cplusplus
// The system's own record with the platform's name; st_mode, st_size and the
// times read as the platform's do.
struct _stat : stat {};

extern "C" int _stat(const char* path, struct _stat* buffer);
#endif
