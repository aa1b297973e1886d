// The operating system's part of the core: shared file opening, 64-bit positions, an open file's
// identity, and the memory figures. Windows and POSIX each build one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens a file so that readers let others read and writers keep it to themselves, where the
// system can say so.
FILE *os_open_shared(const char *name, const char *mode);
// Opens a file to be written from its start, as fopen's "w" ("wb" when binary) does, but on
// POSIX systems without cutting an existing file down at the open: the new bytes go over the
// old ones and os_cut_rewritten drops the rest. Dropping a long file's pages at the open costs
// about as much as writing it again. On Windows it is fopen's own truncating open.
FILE *os_open_rewrite(const char *name, bool binary);
// Flushes a stream opened by os_open_rewrite and cuts its file at the stream's position, the end
// of what was written; 0, or -1 with errno when the flush or the cut failed. A file that is no
// regular file (a device, a pipe) is left as it is.
int os_cut_rewritten(FILE *stream);
// 64-bit position in a file, and a move to one (whence as for fseek).
int64_t os_tell(FILE *stream);
void os_seek(FILE *stream, int64_t position, int whence);
// The volume (device) and file index of an open regular file; false when the system gives none.
bool os_file_identity(FILE *stream, uint64_t *device, uint64_t *index);
// Bytes of physical memory and of page file (swap) available now; 0 where unknown.
void os_memory_status(uint64_t *physical, uint64_t *pageFile);
// The process's working set (resident) bytes; 0 where unknown.
uint64_t os_process_bytes();
// Hands the heap's free pages back to the system, where the run time can.
void os_return_free();
// Asks for large pages behind a large block not yet touched, where the system has them: fewer
// page faults when it is first written.
void os_advise_large(void *block, size_t size);
