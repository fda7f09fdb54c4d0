/* Usage:
 *   ptytime [-a] [-q MS] [-C DIR] [-l SECONDS] [-d DUMP] [-x TEXT] STEP... -- PROGRAM [ARG...]
 *   ptytime -r [-C DIR] [-o OUT] -- PROGRAM [ARG...]
 *
 * Times a program the way a person at a terminal sees it. The first form starts PROGRAM on a
 * new pseudo-terminal of 80x25 and goes through the STEPs in order. A step is NAME=KEYS: the
 * keys (C escapes \r \n \t \e \\ \xHH; none for the first step, which is the start) are
 * written to the terminal, and the step ends at the last output byte before a quiet spell of
 * MS milliseconds (150 unless set) with no output. The quiet spell itself is not counted: the
 * figure of a step is the time from the clock just before exec (the first step) or just
 * before the keys are written (the others) to the arrival of that last byte. A step needs at
 * least one byte before its quiet spell counts and, with -x TEXT before it (TEXT below 256
 * bytes), TEXT in its output; both within LIMIT seconds (10 unless set). Steps with an empty
 * NAME are gone through but not reported. After the last step the program is ended with
 * SIGTERM (its process group; SIGKILL once LIMIT has passed) unless it has already ended.
 * -d DUMP writes everything the program wrote to the terminal into the file DUMP.
 *
 * The second form (-r) runs PROGRAM once with standard input from /dev/null and standard
 * output to OUT (/dev/null unless set), for the time from the clock just before exec to its
 * end.
 *
 * Both print one line of KEY=VALUE pairs: for each named step NAME=SECONDS and NAME_bytes=N
 * (with -a also NAME_begin and NAME_end, the monotonic clock at its start and at its last
 * byte); then wall=SECONDS (start to end), cpu=SECONDS (user and system, also apart as user=
 * and sys=), rss_kib=N (peak resident set, from wait4) and status=N (the exit status, or 128
 * plus the signal). Exits 1 when a step times out or the program cannot be started or ends
 * without output, 2 on a wrong command line.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { kRows = 25, kColumns = 80, kMaxSteps = 1024, kCarry = 256 };

struct Step {
  const char *name;
  char keys[256];
  size_t key_count;
  const char *expect; /* a text the step's output must hold before its quiet spell counts */
};

static struct Step steps[kMaxSteps];
static int step_count = 0;
static int quiet_ms = 150;
static double limit_s = 10.0;
static const char *dump_path = NULL;
static int absolute = 0; /* -a: also the monotonic clock at the begin and end of each step */
static FILE *dump = NULL;

/* The monotonic clock in seconds. */
static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Prints the message and ends with status 1. */
static void Fail(const char *what) {
  fprintf(stderr, "ptytime: %s\n", what);
  exit(1);
}

/* Decodes the C escapes of `text` into `out`; returns the number of bytes. */
static size_t Unescape(const char *text, char *out, size_t room) {
  size_t n = 0;
  for (const char *s = text; *s != '\0' && n < room; ++s) {
    if (*s != '\\' || s[1] == '\0') {
      out[n++] = *s;
      continue;
    }
    ++s;
    switch (*s) {
      case 'r':
        out[n++] = '\r';
        break;
      case 'n':
        out[n++] = '\n';
        break;
      case 't':
        out[n++] = '\t';
        break;
      case 'e':
        out[n++] = '\x1b';
        break;
      case 'x': {
        char hex[3] = {0};
        for (int i = 0; i < 2 && s[1] != '\0'; ++i) hex[i] = *++s;
        out[n++] = (char)strtol(hex, NULL, 16);
        break;
      }
      default:
        out[n++] = *s;
        break;
    }
  }
  return n;
}

/* The full path of `program`, looked up in PATH when it has no slash; NULL when not found. */
static char *Resolve(const char *program) {
  if (strchr(program, '/') != NULL) return strdup(program);
  const char *path = getenv("PATH");
  if (path == NULL) path = "/usr/bin:/bin";
  char *dirs = strdup(path);
  for (char *dir = strtok(dirs, ":"); dir != NULL; dir = strtok(NULL, ":")) {
    char *full = NULL;
    if (asprintf(&full, "%s/%s", dir, program) < 0) break;
    if (access(full, X_OK) == 0) {
      free(dirs);
      return full;
    }
    free(full);
  }
  free(dirs);
  return NULL;
}

/* Starts `argv` in a child whose standard streams are `fd` (or /dev/null for input and `out`
 * for output when fd < 0), in `dir`. The child stores the clock in `*exec_at` just before its
 * exec. */
static pid_t Start(char **argv, const char *dir, const char *tty, const char *out,
                   volatile double *exec_at) {
  char *program = Resolve(argv[0]);
  if (program == NULL) Fail("program not found");
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid > 0) {
    free(program);
    return pid;
  }
  if (tty != NULL) {
    /* A session of its own: the terminal opened first becomes its controlling terminal. */
    setsid();
    const int fd = open(tty, O_RDWR);
    if (fd < 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
  } else {
    const int in = open("/dev/null", O_RDONLY);
    const int to = open(out != NULL ? out : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || to < 0) _exit(126);
    dup2(in, 0);
    dup2(to, 1);
    close(in);
    close(to);
  }
  if (dir != NULL && chdir(dir) != 0) _exit(126);
  extern char **environ;
  *exec_at = Now();
  execve(program, argv, environ);
  _exit(127);
}

/* The exit status as a shell shows it. */
static int StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

/* Prints the whole run's figures. */
static void PrintTotals(double start, double end, const struct rusage *usage, int status) {
  const double user = (double)usage->ru_utime.tv_sec + (double)usage->ru_utime.tv_usec * 1e-6;
  const double sys = (double)usage->ru_stime.tv_sec + (double)usage->ru_stime.tv_usec * 1e-6;
  printf("wall=%.6f cpu=%.6f user=%.6f sys=%.6f rss_kib=%ld status=%d\n", end - start, user + sys,
         user, sys, usage->ru_maxrss, StatusOf(status));
}

/* The -r form: one run with no terminal. */
static int RunPlain(char **argv, const char *dir, const char *out, volatile double *exec_at) {
  const pid_t pid = Start(argv, dir, NULL, out, exec_at);
  int status = 0;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) Fail("wait4 failed");
  const double end = Now();
  PrintTotals(*exec_at, end, &usage, status);
  return 0;
}

/* The output read in one step: the bytes, and the time of the last one. */
struct Phase {
  size_t bytes;
  double last;
  int closed; /* the terminal was closed: the program has ended */
};

/* Reads the terminal until `quiet_ms` pass with no output after at least one byte (and after
 * `expect`, when not NULL, has come), or until the terminal closes. Fails when that does not
 * happen within the limit (unless `may_be_silent`). */
static struct Phase ReadPhase(int master, double begin, int may_be_silent, const char *expect) {
  struct Phase phase = {0, begin, 0};
  const double deadline = begin + limit_s;
  const size_t expect_length = expect != NULL ? strlen(expect) : 0;
  int seen = expect_length == 0;
  /* The end of the output before the last read, so that the text is found across reads. */
  char buffer[kCarry + (1 << 16)];
  size_t carry = 0;
  for (;;) {
    const double now = Now();
    double wait_s;
    if (!seen)
      wait_s = deadline - now;
    else if (phase.bytes > 0)
      wait_s = phase.last + quiet_ms / 1000.0 - now;
    else if (may_be_silent)
      wait_s = begin + quiet_ms / 1000.0 - now;
    else
      wait_s = deadline - now;
    if (wait_s <= 0) {
      if (seen && (phase.bytes > 0 || may_be_silent)) return phase;
      Fail(seen ? "no output within the limit" : "the expected text did not come");
    }
    struct pollfd p = {master, POLLIN, 0};
    const int ready = poll(&p, 1, (int)(wait_s * 1000.0) + 1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      Fail("poll failed");
    }
    if (ready == 0) continue;
    const ssize_t n = read(master, buffer + carry, sizeof buffer - carry);
    const double at = Now();
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      phase.closed = 1; /* EIO once the last holder of the terminal is gone */
      return phase;
    }
    if (dump != NULL) fwrite(buffer + carry, 1, (size_t)n, dump);
    phase.bytes += (size_t)n;
    phase.last = at;
    if (!seen) {
      const size_t held = carry + (size_t)n;
      seen = memmem(buffer, held, expect, expect_length) != NULL;
      carry = held < kCarry ? held : kCarry;
      memmove(buffer, buffer + held - carry, carry);
    }
  }
}

/* The pseudo-terminal form. */
static int RunOnTerminal(char **argv, const char *dir, volatile double *exec_at) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) Fail("no pseudo-terminal");
  const struct winsize size = {kRows, kColumns, 0, 0};
  if (ioctl(master, TIOCSWINSZ, &size) != 0) Fail("cannot set the terminal size");
  const char *tty = ptsname(master);
  if (tty == NULL) Fail("no pseudo-terminal name");
  if (dump_path != NULL && (dump = fopen(dump_path, "wb")) == NULL) Fail("cannot write the dump");

  const pid_t pid = Start(argv, dir, tty, NULL, exec_at);
  struct Phase phase = ReadPhase(master, Now(), 0, steps[0].expect);
  const double start = *exec_at; /* the child has stored it before anything could be read */
  int closed = phase.closed;
  if (closed && phase.bytes == 0) Fail("the program ended without a byte of output");
  for (int i = 0; i < step_count; ++i) {
    double begin = start;
    if (i > 0) {
      if (closed) Fail("the program ended before all the keys were given");
      begin = Now();
      if (write(master, steps[i].keys, steps[i].key_count) != (ssize_t)steps[i].key_count)
        Fail("cannot write the keys");
      phase = ReadPhase(master, begin, 0, steps[i].expect);
      closed = phase.closed;
    }
    if (steps[i].name[0] != '\0') {
      printf("%s=%.6f %s_bytes=%zu ", steps[i].name, phase.last - begin, steps[i].name,
             phase.bytes);
      if (absolute)
        printf("%s_begin=%.9f %s_end=%.9f ", steps[i].name, begin, steps[i].name, phase.last);
    }
  }
  /* The end: by itself, or on SIGTERM, or on SIGKILL once the limit has passed. */
  int status = 0;
  struct rusage usage;
  const double stop_at = Now();
  int signalled = 0;
  pid_t done = 0;
  while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0) {
    if (!signalled || (signalled == 1 && Now() - stop_at > limit_s)) {
      kill(-pid, signalled == 0 ? SIGTERM : SIGKILL); /* its whole process group */
      ++signalled;
    }
    if (!closed)
      closed = ReadPhase(master, Now(), 1, NULL).closed;
    else
      usleep(1000);
  }
  if (done < 0) Fail("wait4 failed");
  PrintTotals(start, Now(), &usage, status);
  if (dump != NULL) fclose(dump);
  return 0;
}

/* Prints the usage and ends with status 2. */
static void Usage(void) {
  fputs(
      "usage: ptytime [-a] [-q MS] [-C DIR] [-l SECONDS] [-d DUMP] [-x TEXT] STEP... -- PROGRAM"
      " [ARG...]\n"
      "       ptytime -r [-C DIR] [-o OUT] -- PROGRAM [ARG...]\n",
      stderr);
  exit(2);
}

int main(int argc, char **argv) {
  const char *dir = NULL, *out = NULL;
  const char *expect = NULL;
  int plain = 0, i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    const char *arg = argv[i];
    const int has_value = i + 1 < argc;
    if (strcmp(arg, "-r") == 0) {
      plain = 1;
    } else if (strcmp(arg, "-q") == 0 && has_value) {
      quiet_ms = atoi(argv[++i]);
    } else if (strcmp(arg, "-l") == 0 && has_value) {
      limit_s = atof(argv[++i]);
    } else if (strcmp(arg, "-C") == 0 && has_value) {
      dir = argv[++i];
    } else if (strcmp(arg, "-o") == 0 && has_value) {
      out = argv[++i];
    } else if (strcmp(arg, "-x") == 0 && has_value) {
      expect = argv[++i];
      if (strlen(expect) >= kCarry) Usage();
    } else if (strcmp(arg, "-a") == 0) {
      absolute = 1;
    } else if (strcmp(arg, "-d") == 0 && has_value) {
      dump_path = argv[++i];
    } else if (arg[0] != '-' && strchr(arg, '=') != NULL && step_count < kMaxSteps) {
      char *name = strdup(arg);
      char *equals = strchr(name, '=');
      *equals = '\0';
      steps[step_count].name = name;
      steps[step_count].expect = expect;
      expect = NULL;
      steps[step_count].key_count =
          Unescape(equals + 1, steps[step_count].keys, sizeof steps[step_count].keys);
      ++step_count;
    } else {
      Usage();
    }
  }
  if (i + 1 >= argc || quiet_ms <= 0) Usage();
  if (!plain && (step_count == 0 || steps[0].key_count != 0)) Usage();
  char **program = argv + i + 1;

  /* Where the child leaves the clock it read just before its exec. */
  volatile double *exec_at =
      mmap(NULL, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (exec_at == MAP_FAILED) Fail("mmap failed");
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stdout, NULL, _IOLBF, 0);
  return plain ? RunPlain(program, dir, out, exec_at) : RunOnTerminal(program, dir, exec_at);
}
