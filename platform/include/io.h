// The runtime's low-level file calls under the platform's names.
#pragma once

// Deletes a file. Fails with -1 and errno EACCES for a read-only file, a
// directory or a file that another opener holds without sharing it, as the
// platform's runtime does; ENOENT for a missing one.
#ifdef __cplusplus
extern "C" {
#endif
int _unlink(const char* path);
#ifdef __cplusplus
}
#endif
