/*
 * Starts a private Xvfb server and reads window titles from it. Start forks Xvfb with -displayfd,
 * reads the display number it writes into a pipe, and sets DISPLAY so that later clients connect
 * there. Stop terminates and reaps that child. Each title query opens its own xcb connection to
 * DISPLAY, reads _NET_WM_NAME as UTF8_STRING, and frees every reply with free.
 */
#include "X11Display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

bool X11Display::Start() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  server = fork();
  // In the child: output goes to /dev/null and the pipe's write end is passed to Xvfb by number;
  // _exit(127) runs only if exec fails, so the child never returns into the test code.
  if (server == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes its write end before reading, so the read ends at end-of-file if Xvfb exits
  // without writing, instead of blocking forever.
  close(fds[1]);
  if (server < 0) {
    close(fds[0]);
    return false;
  }
  // Xvfb writes the number of the display it took once it accepts clients.
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // No number means Xvfb never accepted clients, so the child is killed and reaped.
  if (number.empty()) {
    Stop();
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

void X11Display::Stop() {
  // After a failed fork or an earlier Stop there is no child to kill.
  if (server <= 0) return;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  server = -1;
}

namespace {

struct Connection {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ~Connection() { xcb_disconnect(c); }
  bool ok() const { return xcb_connection_has_error(c) == 0; }
};

// xcb replies are malloc'd, so they are released with free.
template <typename T>
std::unique_ptr<T, decltype(&std::free)> Owned(T* reply) {
  return {reply, &std::free};
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const auto reply =
      Owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QString Title(xcb_connection_t* c, xcb_window_t window) {
  const auto reply = Owned(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 0, 4096), nullptr));
  if (!reply) return {};
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

}  // namespace

QString WindowManagerTitle(uint32_t window) {
  Connection x;
  if (!x.ok()) return {};
  return Title(x.c, window);
}

QStringList MappedWindowTitles() {
  Connection x;
  QStringList titles;
  if (!x.ok()) return titles;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
  const auto tree = Owned(xcb_query_tree_reply(x.c, xcb_query_tree(x.c, root), nullptr));
  if (!tree) return titles;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  // Only direct children of the root are checked; an unviewable window adds no title.
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const auto attributes =
        Owned(xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, children[i]), nullptr));
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) titles << Title(x.c, children[i]);
  }
  return titles;
}
