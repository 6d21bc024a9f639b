/* Starts a program and reports how long it took until a top-level window of the given
 * name was mapped on the X display: the moment the window is on the screen.
 *   map_watch NAME TIMEOUT_SECONDS PROGRAM [ARGUMENT...]
 * Prints "<milliseconds> <process id>" and exits 0, leaving the program running (its
 * output goes to /dev/null); exits 1 when the program ends first or the time runs out.
 * The clock starts just before fork. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

/* The window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME. */
static int has_name(Display *display, Window window, const char *name) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *value = NULL;
  int same = 0;
  if (XGetWindowProperty(display, window, net_name, 0, 256, False, utf8, &type, &format, &count,
                         &after, &value) == Success && value != NULL) {
    same = strcmp((const char *)value, name) == 0;
    XFree(value);
    if (same) return 1;
  }
  char *plain = NULL;
  if (XFetchName(display, window, &plain) && plain != NULL) {
    same = strcmp(plain, name) == 0;
    XFree(plain);
  }
  return same;
}

static int ignore_errors(Display *display, XErrorEvent *error) {
  (void)display;
  (void)error;
  return 0;  /* a window may be gone by the time its name is read */
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: map_watch NAME TIMEOUT_SECONDS PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const char *name = argv[1];
  const double timeout_ms = atof(argv[2]) * 1000.0;
  Display *display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "map_watch: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = now_ms();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    close(ConnectionNumber(display));
    /* The program must not hold this tool's output open: a caller that reads it to the
     * end would wait for the program to end. */
    const int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp(argv[3], argv + 3);
    _exit(127);
  }

  struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && has_name(display, event.xmap.window, name)) {
        printf("%.1f %d\n", now_ms() - start, (int)child);
        return 0;
      }
    }
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "map_watch: the program ended before a window named %s was mapped\n", name);
      return 1;
    }
    if (now_ms() - start > timeout_ms) {
      fprintf(stderr, "map_watch: no window named %s within %s s\n", name, argv[2]);
      kill(child, SIGTERM);
      return 1;
    }
    poll(&connection, 1, 5);
  }
}
