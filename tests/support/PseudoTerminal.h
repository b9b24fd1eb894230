#pragma once
// A pseudo-terminal for tests: the program opens the slave as a COM port,
// the test (or an emulated device) speaks on the master side. The helper
// keeps a slave descriptor of its own, so that the program closing its port
// is not a hang-up for the master; hangUp() is the device going away.
//
// The program reaches the slave through a link in a folder of this
// terminal's own, which the hang-up removes: the kernel hands a freed
// /dev/pts number to the next pseudo-terminal opened anywhere on the
// machine, and a program looking for its lost device must not find another
// test's device there.
#include <QByteArray>
#include <string>

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return master >= 0; }
  const std::string& slavePath() const { return path; }
  int masterFd() const { return master; }
  int slaveFd() const { return heldSlave; }

  // Maps COM n to the slave (SERIAL_COM<n>) through the link; undone by the
  // destructor.
  void mapAsCom(int comNumber);
  // The name the program opens: the link while it stands.
  const std::string& comPath() const { return link; }

  // Writes all bytes to the master side; false on a hang-up.
  bool write(const QByteArray& bytes);
  // Whatever arrives within timeoutMs (real time), returned after the first
  // bytes and a short quiet moment.
  QByteArray read(int timeoutMs);
  // Reads until text has arrived or timeoutMs has passed; returns all read.
  QByteArray readUntil(const QByteArray& text, int timeoutMs);

  // The device goes away: both descriptors are closed.
  void hangUp();

 private:
  int master = -1;
  int heldSlave = -1;
  std::string path;
  std::string folder;
  std::string link;
  int mapped = 0;
};

// Gives the process pseudo-terminals of its own: a user and mount namespace
// with a devpts instance of its own on /dev/pts, which the programs it starts
// share. A pseudo-terminal of the machine's instance can be opened by any
// process that names /dev/pts/N, also one that still holds the name of a
// line it has lost, whose number the kernel has given to the next one; bytes
// such a process sends, and terminal settings it puts back when it closes,
// would reach a test's device. Call first in main, while the process has
// only one thread; false where the system allows no user namespace or no
// devpts mount (the lines are then the machine's, as before).
bool UseOwnPseudoTerminals();

// The path every absent COM port is mapped to in tests.
inline constexpr const char* AbsentDevice = "/nonexistent/vextral-test-no-port";
