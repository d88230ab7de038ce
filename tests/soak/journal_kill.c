// Preloaded into the game by tests/soak/kill_write_test.sh: counts the writes to one journal
// file and kills the process with SIGKILL right after the N-th, the way a phone kills a game
// at any moment. Without a number it only counts, for the run that finds how many there are.
//
//   TESSARO_KILL_JOURNAL   the journal's name, matched at the end of its path
//                          (default "preferences.db-wal")
//   TESSARO_KILL_AFTER     N: kill after the N-th write (unset or 0: never)
//   TESSARO_WRITE_COUNT    a file that gets the number of writes seen when the process ends
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static atomic_long writes;

static int IsCounted(int fd) {
  const char* counted = getenv("TESSARO_KILL_FILE");
  if (!counted || !*counted) counted = "preferences.db-wal";
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  const char* name = strrchr(path, '/');
  name = name ? name + 1 : path;
  return strncmp(name, counted, strlen(counted)) == 0;
}

static void Counted(int fd, ssize_t result) {
  if (result < 0 || !IsCounted(fd)) return;
  const long n = atomic_fetch_add(&writes, 1) + 1;
  const char* after = getenv("TESSARO_KILL_AFTER");
  if (after && n == atol(after)) kill(getpid(), SIGKILL);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* data, size_t size) {
  const ssize_t result = NEXT(write)(fd, data, size);
  Counted(fd, result);
  return result;
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  const ssize_t result = NEXT(pwrite)(fd, data, size, at);
  Counted(fd, result);
  return result;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
  const ssize_t result = NEXT(pwrite64)(fd, data, size, at);
  Counted(fd, result);
  return result;
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  const ssize_t result = NEXT(writev)(fd, parts, count);
  Counted(fd, result);
  return result;
}

__attribute__((destructor)) static void SayCount(void) {
  const char* file = getenv("TESSARO_WRITE_COUNT");
  if (!file || !*file) return;
  FILE* out = fopen(file, "w");
  if (!out) return;
  fprintf(out, "%ld\n", atomic_load(&writes));
  fclose(out);
}
