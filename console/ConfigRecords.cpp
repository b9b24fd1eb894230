/*
 * Copies names between text and fixed 6-byte slots: long text is cut at 6, shorter text gets a
 * NUL, and GetName reads up to it.
 */
#include "ConfigRecords.h"

#include <algorithm>
#include <cstring>

void PutName(NameSlot& slot, const QByteArray& name) {
  const size_t length = std::min<size_t>(static_cast<size_t>(name.size()), slot.size());
  std::memcpy(slot.data(), name.constData(), length);
  // A 6-character name leaves no room for a NUL, so the slot's full length ends it.
  if (length < slot.size()) slot[length] = '\0';
}

QByteArray GetName(const NameSlot& slot) {
  const void* nul = std::memchr(slot.data(), '\0', slot.size());
  const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - slot.data()) : slot.size();
  return QByteArray(slot.data(), static_cast<qsizetype>(length));
}
