/*
 * Line protocol of the emulated loader unit. feed() either counts raw upload bytes or gathers
 * bytes into lines, and lineEnded() turns each line into an upload, a mode switch, a stored
 * answer, or a bare prompt.
 */
#include "LoaderUnitProtocol.h"

#include <cstdio>

namespace emu {

char LoaderUnitProtocol::prompt() const {
  // otherPrompt swaps the prompts of the two modes.
  const bool loader = otherPrompt ? !loaderMode : loaderMode;
  return loader ? loaderPrompt : normalPrompt;
}

bool LoaderUnitProtocol::hangUpDue() const {
  if (hangUpAfterLines >= 0 && lines.size() >= static_cast<size_t>(hangUpAfterLines)) return true;
  return hangUpAfterUploadBytes >= 0 && !uploads.empty() && uploads.back().received >= hangUpAfterUploadBytes;
}

QByteArray LoaderUnitProtocol::feed(const QByteArray& bytes) {
  received += bytes;
  QByteArray out;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (inUpload) {
      UploadRecord& up = uploads.back();
      // The sum wraps at 16 bits: 0xFFFF plus a byte 0x02 gives 0x0001.
      up.checksum = static_cast<uint16_t>(up.checksum + static_cast<unsigned char>(c));
      ++up.received;
      if (up.complete()) {
        inUpload = false;
        if (promptAfterUpload) out += QByteArray("\r\n") + prompt();
      }
      continue;
    }
    if (echo) out += c;
    // CR LF ends one line; a lone CR or LF also ends one, so CR CR gives an empty second line.
    if (c == '\n' && lastWasCr) {  // the LF of a CR LF
      lastWasCr = false;
      continue;
    }
    lastWasCr = c == '\r';
    if (c == '\r' || c == '\n') {
      out += lineEnded();
      continue;
    }
    current.push_back(c);
  }
  // Silent still records and changes state; it only withholds the reply.
  return silent ? QByteArray() : out;
}

QByteArray LoaderUnitProtocol::lineEnded() {
  const std::string line = std::move(current);
  current.clear();
  lines.push_back(line);
  const QByteArray promptText = QByteArray("\r\n") + prompt();
  // This is a prefix test: in loader mode, a line starting with loadCommand and a space.
  if (loaderMode && line.rfind(loadCommand + " ", 0) == 0) {
    UploadRecord up;
    up.commandLine = line;
    char command[128] = {}, address[128] = {}, version[256] = {};
    long long size = 0;
    unsigned long sum = 0;
    // Needs all five fields, e.g. "LF 8000 1024 3fa2 v1" announces 1024 bytes summing to 0x3fa2; a
    // line that does not parse falls through to the checks below.
    if (line.size() < 400 &&
        std::sscanf(line.c_str(), "%127s %127s %lld %lx %255s", command, address, &size, &sum, version) == 5) {
      up.command = command;
      up.address = address;
      up.version = version;
      up.announcedSize = size;
      up.announcedChecksum = sum;
      uploads.push_back(up);
      inUpload = size > 0;
      if (!inUpload && promptAfterUpload) return promptText;
      return {};
    }
  }
  if (line == entryCommand) {
    loaderMode = true;
    // prompt() runs after the switch, so the reply carries the loader prompt.
    return QByteArray("\r\n") + prompt();
  }
  if (const auto answer = answers.find(line); answer != answers.end())
    return QByteArray("\r\n") + QByteArray::fromStdString(answer->second) + promptText;
  return promptText;
}

}  // namespace emu
