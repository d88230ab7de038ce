// Live heap by call stack, for bench/heap_run.sh: preloaded into the frame bench, it keeps every
// live block's size and call stack, and once, LIVE_HEAP_SECONDS after the start, writes to
// LIVE_HEAP_FILE one line per stack that still holds memory:
//   S <live bytes> <blocks> <resident bytes> <module>+<offset> ...   (innermost frame first)
// Resident bytes count only the block's pages that are in memory (mincore), so room reserved
// and never touched costs nothing, as it costs the process nothing. Tracking is slow (a call
// stack per allocation): the frames run several times slower under it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void __libc_free(void*);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

#define DEPTH 40
#define STACKS (1 << 18)
#define BLOCKS (1 << 23)
#define EMPTY 0
#define GONE 1

typedef struct {
  uint64_t hash;
  int depth;
  void* frames[DEPTH];
  int64_t bytes, blocks, resident;
} Stack;
typedef struct {
  uintptr_t at;  // EMPTY, GONE or the block
  uint64_t size;
  uint32_t stack;
} Block;

static Stack* stacks;
static Block* blocks;
static volatile int lock;
static __thread int inside;  // no tracking of the tracker's own allocations
static int ready;

static void Lock(void) {
  while (__sync_lock_test_and_set(&lock, 1)) {
  }
}
static void Unlock(void) { __sync_lock_release(&lock); }
static uint64_t Slot(uintptr_t at) { return ((at >> 4) * 0x9E3779B97F4A7C15ull) >> 41; }

__attribute__((noinline)) static void Keep(void* p, size_t size) {
  if (!ready || !p || inside) return;
  inside = 1;
  void* f[DEPTH + 2];
  int depth = backtrace(f, DEPTH + 2) - 2;  // this and the allocation call
  if (depth < 0) depth = 0;
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < depth; ++i) h = (h ^ (uintptr_t)f[i + 2]) * 1099511628211ull;
  if (h <= GONE) h = 2;
  Lock();
  uint32_t s = h & (STACKS - 1);
  while (stacks[s].hash && stacks[s].hash != h) s = (s + 1) & (STACKS - 1);
  if (!stacks[s].hash) {
    stacks[s].hash = h;
    stacks[s].depth = depth;
    memcpy(stacks[s].frames, f + 2, (size_t)depth * sizeof(void*));
  }
  stacks[s].bytes += (int64_t)size;
  stacks[s].blocks++;
  uint64_t i = Slot((uintptr_t)p);
  while (blocks[i].at > GONE) i = (i + 1) & (BLOCKS - 1);
  blocks[i] = (Block){(uintptr_t)p, size, s};
  Unlock();
  inside = 0;
}

static void Forget(void* p) {
  if (!ready || !p) return;
  Lock();
  uint64_t i = Slot((uintptr_t)p);
  while (blocks[i].at != EMPTY && blocks[i].at != (uintptr_t)p) i = (i + 1) & (BLOCKS - 1);
  if (blocks[i].at != EMPTY) {
    stacks[blocks[i].stack].bytes -= (int64_t)blocks[i].size;
    stacks[blocks[i].stack].blocks--;
    blocks[i].at = GONE;
  }
  Unlock();
}

void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  Keep(p, n);
  return p;
}
void free(void* p) {
  Forget(p);
  __libc_free(p);
}
void* calloc(size_t a, size_t b) {
  void* p = __libc_calloc(a, b);
  Keep(p, a * b);
  return p;
}
void* realloc(void* q, size_t n) {
  Forget(q);
  void* p = __libc_realloc(q, n);
  Keep(p, n);
  return p;
}
void* memalign(size_t a, size_t n) {
  void* p = __libc_memalign(a, n);
  Keep(p, n);
  return p;
}
void* aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
void* valloc(size_t n) { return memalign(4096, n); }
int posix_memalign(void** out, size_t a, size_t n) {
  void* p = memalign(a, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}

static int64_t Resident(uintptr_t at, uint64_t size) {
  const uintptr_t page = 4096, end = at + size;
  int64_t bytes = 0;
  for (uintptr_t p = at & ~(page - 1); p < end; p += page) {
    unsigned char in = 0;
    if (mincore((void*)p, page, &in) != 0 || !(in & 1)) continue;
    bytes += (int64_t)((p + page < end ? p + page : end) - (p > at ? p : at));
  }
  return bytes;
}

static void Write(void) {
  const char* name = getenv("LIVE_HEAP_FILE");
  inside = 1;
  FILE* out = fopen(name ? name : "live-heap.txt", "w");
  if (!out) return;
  Lock();
  for (uint64_t i = 0; i < BLOCKS; ++i) {
    if (blocks[i].at > GONE)
      stacks[blocks[i].stack].resident += Resident(blocks[i].at, blocks[i].size);
  }
  for (uint32_t s = 0; s < STACKS; ++s) {
    if (!stacks[s].hash || stacks[s].bytes <= 0) continue;
    fprintf(out, "S %ld %ld %ld", (long)stacks[s].bytes, (long)stacks[s].blocks,
            (long)stacks[s].resident);
    for (int i = 0; i < stacks[s].depth; ++i) {
      Dl_info info;
      if (dladdr(stacks[s].frames[i], &info) && info.dli_fname)
        fprintf(out, " %s+%lx", info.dli_fname,
                (unsigned long)((uintptr_t)stacks[s].frames[i] - (uintptr_t)info.dli_fbase - 1));
    }
    fputc('\n', out);
  }
  Unlock();
  fclose(out);
}

static void* Later(void* unused) {
  (void)unused;
  const char* seconds = getenv("LIVE_HEAP_SECONDS");
  usleep((useconds_t)(atof(seconds ? seconds : "6") * 1e6));
  Write();
  return NULL;
}

__attribute__((constructor)) static void Start(void) {
  inside = 1;
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  stacks = mmap(NULL, sizeof(Stack) * STACKS, PROT_READ | PROT_WRITE, flags, -1, 0);
  blocks = mmap(NULL, sizeof(Block) * BLOCKS, PROT_READ | PROT_WRITE, flags, -1, 0);
  void* warm[2];
  backtrace(warm, 2);  // loads the unwinder before anything is tracked
  ready = stacks != MAP_FAILED && blocks != MAP_FAILED;
  pthread_t t;
  if (ready && pthread_create(&t, NULL, Later, NULL) == 0) pthread_detach(t);
  inside = 0;
}
