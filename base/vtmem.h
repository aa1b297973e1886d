// The allocator every part of the program takes its memory from, and the string helpers.
// Blocks are zero-filled. Heap exhaustion reports on the standard error stream and ends the
// program through AppFatalExit, so callers do not test for NULL.
#pragma once
#include <cstddef>
#include <cstdint>

// 0: process heap. Nonzero: pools in the shared object. A block is resized and freed under
// the setting it was allocated under.
extern int32_t vtmem_shared_mode;

void *vtmem_malloc(size_t size);
void *vtmem_calloc(size_t count, size_t size);
void *vtmem_zero(size_t count, size_t size);
void *vtmem_realloc(void *block, size_t size);
void vtmem_free(void *pointerAddress);  // address of a pointer variable; clears it
void vtmem_free_block(void *block);
size_t vtmem_size(void *block);
uint64_t vtmem_available();
// Whether count blocks of size bytes could be granted: no more than a quarter of the address
// space, nor than the system has left. For refusing, with a message, a size a user asked for
// before the allocator's fatal exit would end the program; a count that is no number is refused.
bool vtmem_can_have(double count, size_t size);
// Bytes of memory the process holds (its working or resident set) as the system reports it;
// 0 when the system tells nothing.
uint64_t vtmem_process_bytes();
// Hands the heap's free pages back to the system, where the run time can: for after a phase
// that freed much (a large matrix's ordering), so that its blocks do not stay resident.
void vtmem_return_free();
int RegisterMemoryThunk(void *instance, int reason, void *reserved);
int null_routine();

// The math library's failure record, as the run time hands it to the hook.
struct MathError {
    int kind;            // 1 domain, 2 singularity, 3 overflow, 4 underflow, 5/6 loss of significance
    const char *name;    // function name
    double arg1;
    double arg2;
    double retval;       // default result; the hook may replace it
};
int MathErrorHook(MathError *error);

// Typed convenience over vtmem_free for any pointer variable.
template <typename T> inline void vtmem_release(T *&pointer) { vtmem_free(&pointer); }

char *dup_string(const char *text);
int prefix(const char *p, const char *s);
int prefix_nocase(const char *p, const char *s);
int equal_nocase(const char *a, const char *b);
int substring(const char *pattern, const char *text);
void append_char(char *text, int character);
int scan_int(const char *text);
void lower_string(char *text);
char *next_token(char **cursor);
void copy_bytes(const void *source, void *destination, size_t count);
void zero_bytes(void *block, long count);
