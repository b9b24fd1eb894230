// Configuration files saved and opened from the File menu, with the file
// dialogs answered by the test responder and the emulated Unit() on the
// link, which must hear nothing of either.
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "FileFaults.h"
#include "Labelunit.h"
#include "SwitcherWindowFixture.h"

namespace {

using Lines = std::vector<std::string>;

const QString OpenedText = "File open successful. Vextral Command updated with settings from file.";
const QString CannotOpen = "Error! Unable to open Configuration file. Check if file exist?";
const QString WrongSize = "Error! File corrupted. File size invalid.";
const QString CannotCreate = "Error! Unable to create Configuration file. Check if disk is write-protected";
const QString CannotWrite =
    "Error! Unable to write Configuration file. Check if disk is full. The file was left as it was.";
const QString LeftIncomplete =
    "Error! Unable to write Configuration file. Check if disk is full. The file may be incomplete.";

// Offsets of the file's parts.
constexpr int RoutesAt = 1, GroupingAt = 33, InputNamesAt = 214, OutputNamesAt = 316, GroupNamesAt = 418,
              PresetNamesAt = 472;
constexpr int MemberCountAt = GroupingAt, OutputCountAt = GroupingAt + 8, InputCountAt = GroupingAt + 16,
              GroupInputsAt = GroupingAt + 24, OutputGroupAt = GroupingAt + 152;

QByteArray FileBytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwritten in place: a truncation frees the file's blocks, which a disk
// mounted with discard waits for, at every one of many records.
// False when the file could not be written.
[[nodiscard]] bool WriteBytes(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  const bool written =
      file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() && file.resize(bytes.size());
  EXPECT_TRUE(written) << "cannot write " << name.toStdString() << ": " << file.errorString().toStdString();
  return written;
}

// Puts the bytes of a slot: text, then the rest as given (NUL and beyond).
void PutSlot(QByteArray& record, int at, const QByteArray& slot) {
  EXPECT_EQ(slot.size(), 6);
  std::memcpy(record.data() + at, slot.constData(), std::min<size_t>(6, slot.size()));
}

// A slot holding a short name: the name, a NUL, zeros.
QByteArray Short(const QByteArray& name) { return (name + QByteArray(6, '\0')).left(6); }

// A record as a file from the original console holds it, built byte by byte.
QByteArray GoldenRecord() {
  QByteArray r(520, '\0');
  r[0] = char(0xA5);  // reserved
  for (int k = 0; k < 16; ++k) {
    r[RoutesAt + 2 * k] = char(252);
    r[RoutesAt + 2 * k + 1] = 1;
  }
  r[RoutesAt + 0] = 4;  // output 1 from input 5, committed
  r[RoutesAt + 4] = 7;  // output 3 from input 8, pending
  r[RoutesAt + 5] = 0;
  r[RoutesAt + 11] = 0;   // output 6 a pending disconnect
  r[RoutesAt + 30] = 15;  // output 16 from input 16, committed

  for (int k = 0; k < 8 * 16 + 16; ++k) r[GroupInputsAt + k] = char(252);
  // Group 2: outputs 3 and 4, inputs 1 and 2. Group 7: output 10 alone.
  r[OutputGroupAt + 2] = 1;
  r[OutputGroupAt + 3] = 1;
  r[GroupInputsAt + 16 * 1 + 0] = 1;
  r[GroupInputsAt + 16 * 1 + 1] = 1;
  r[MemberCountAt + 1] = 4;
  r[OutputCountAt + 1] = 2;
  r[InputCountAt + 1] = 2;
  r[OutputGroupAt + 9] = 6;
  r[MemberCountAt + 6] = 1;
  r[OutputCountAt + 6] = 1;
  r[GroupingAt + 168] = 0x11;  // the grouping's reserved bytes
  r[GroupingAt + 169] = 0x22;
  for (int k = 0; k < 11; ++k) r[203 + k] = char(0x30 + k);  // reserved

  PutSlot(r, InputNamesAt + 0, QByteArray("CAM1\0Z", 6));         // after the NUL: not significant
  PutSlot(r, InputNamesAt + 6, "ABCDEF");                         // six characters, no NUL
  PutSlot(r, InputNamesAt + 12, QByteArray("\0junk!", 6));        // empty
  PutSlot(r, InputNamesAt + 18, QByteArray("Caf\xE9\x80\0", 6));  // Windows-1252: e acute, euro sign
  PutSlot(r, InputNamesAt + 24, QByteArray("\x81x\0\0\0\0", 6));  // a byte the code page leaves undefined
  for (int k = 5; k < 16; ++k) PutSlot(r, InputNamesAt + 6 * k, Short("In" + QByteArray::number(k + 1)));
  PutSlot(r, InputNamesAt + 96, "SPARE!");  // the 17th slot
  for (int k = 0; k < 16; ++k) PutSlot(r, OutputNamesAt + 6 * k, Short("Out" + QByteArray::number(k + 1)));
  PutSlot(r, OutputNamesAt + 96, "zzzzzz");
  for (int k = 0; k < 8; ++k) PutSlot(r, GroupNamesAt + 6 * k, Short("Grp" + QByteArray::number(k + 1)));
  PutSlot(r, GroupNamesAt + 6, Short("A (B)"));
  PutSlot(r, GroupNamesAt + 48, "gspare");  // the 9th slot
  for (int k = 0; k < 8; ++k) PutSlot(r, PresetNamesAt + 6 * k, Short("Pre" + QByteArray::number(k + 1)));
  PutSlot(r, PresetNamesAt + 42, "Night!");
  return r;
}

// The name a slot of a record holds: up to its NUL, at most 6 bytes.
QString SlotName(const QByteArray& record, int at) {
  const QByteArray slot = record.mid(at, 6);
  const qsizetype nul = slot.indexOf('\0');
  return NameText(nul < 0 ? slot : slot.left(nul));
}

template <class T>
QByteArray BytesOf(const T& record) {
  return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

struct stat StatOf(const QString& name) {
  struct stat info {};
  ::stat(QFile::encodeName(name).constData(), &info);
  return info;
}
mode_t Mode(const QString& name) { return StatOf(name).st_mode & 07777; }
ino_t Inode(const QString& name) { return StatOf(name).st_ino; }

// A folder of the test's own where no file can be made, holding files
// with the given bytes and permissions; writable again when it goes, so
// that the test's folder can be removed.
class LockedFolder {
 public:
  struct File {
    QString name;
    QByteArray bytes;
    QFileDevice::Permissions permissions;
  };
  LockedFolder(const QString& name, const std::vector<File>& files) : name(name) {
    if (!QDir().mkdir(name)) return;
    for (const File& f : files) {
      QFile file(name + '/' + f.name);
      if (!file.open(QIODevice::WriteOnly) || file.write(f.bytes) != f.bytes.size()) return;
      file.close();
      if (!QFile::setPermissions(file.fileName(), f.permissions)) return;
    }
    locked = QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }
  ~LockedFolder() {
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  bool ok() const { return locked; }

 private:
  QString name;
  bool locked = false;
};

class ConfigFileTest : public SwitcherWindowTest {
 protected:
  // File, Open Configuration File, the dialog answered with name (nullopt:
  // cancelled); returns the boxes that followed.
  std::vector<QString> Open(std::optional<QString> name) {
    TestResponder::instance().fileNext(std::move(name));
    form->OpenConfigurationFile1->trigger();
    return BoxTexts(TestResponder::instance().takeBoxes());
  }
  std::vector<QString> Save(std::optional<QString> name) {
    TestResponder::instance().fileNext(std::move(name));
    form->SaveConfigurationtoFile1->trigger();
    return BoxTexts(TestResponder::instance().takeBoxes());
  }
  QString Path(const QString& name) const { return QDir::current().absoluteFilePath(name); }

  // Everything an open may change, as the window holds it.
  QByteArray Snapshot() const {
    QByteArray all = BytesOf(form->ConfigRecord) + BytesOf(form->RouteTable) + BytesOf(form->Grouping);
    for (TEdit* e : form->InputLabelEdits) all += e->text().toUtf8() + '|';
    for (TEdit* e : form->OutputLabelEdits) all += e->text().toUtf8() + '|';
    for (TEdit* e : form->GroupLabelEdits) all += e->text().toUtf8() + '|';
    for (TEdit* e : form->PresetLabelEdits) all += e->text().toUtf8() + '|';
    for (TzColorBtn* b : form->InputButtons) all += b->text().toUtf8() + '|';
    for (TColorLabel* l : form->VideoLabels) all += l->text().toUtf8() + l->color().name().toUtf8() + '|';
    for (QCheckBox* b : form->GroupExistCheckBoxes) all += b->text().toUtf8() + (b->isChecked() ? "+" : "-");
    return all;
  }

  // The window shows the names, routes and grouping of a record.
  void ExpectWindowShows(const QByteArray& record) {
    for (int k = 0; k < 16; ++k) {
      SCOPED_TRACE("input/output " + std::to_string(k + 1));
      const QString input = SlotName(record, InputNamesAt + 6 * k);
      EXPECT_EQ(form->InputLabelEdits[k]->text(), input);
      EXPECT_EQ(form->InputButtons[k]->text(), input);
      EXPECT_EQ(form->GroupInputButtons[k]->text(), input);
      const QString output = SlotName(record, OutputNamesAt + 6 * k);
      EXPECT_EQ(form->OutputLabelEdits[k]->text(), output);
      EXPECT_EQ(form->OutputButtons[k]->text(), output);
      EXPECT_EQ(form->GroupOutputButtons[k]->text(), output);
    }
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE("group/preset " + std::to_string(k + 1));
      const QString group = SlotName(record, GroupNamesAt + 6 * k);
      const QString caption = QStringLiteral("Group %1 (").arg(k + 1) + group + ')';
      EXPECT_EQ(form->GroupLabelEdits[k]->text(), group);
      EXPECT_EQ(form->GroupExistCheckBoxes[k]->text(), caption);
      EXPECT_EQ(form->GroupingRadioGroup->button(k)->text(), caption);
      const QString preset = SlotName(record, PresetNamesAt + 6 * k);
      EXPECT_EQ(form->PresetLabelEdits[k]->text(), preset);
      EXPECT_EQ(form->PresetButtons[k]->text(), preset);
    }
    EXPECT_EQ(BytesOf(form->RouteTable), record.mid(RoutesAt, 32));
    EXPECT_EQ(BytesOf(form->Grouping), record.mid(GroupingAt, 170));
    for (int o = 0; o < form->NumOutputs; ++o) {
      const auto input = static_cast<uint8_t>(record[RoutesAt + 2 * o]);
      const auto taken = static_cast<uint8_t>(record[RoutesAt + 2 * o + 1]);
      EXPECT_EQ(form->VideoLabels[o]->text(), input == 252 ? QStringLiteral("--") : QString::number(input + 1)) << o;
      const QColor colour = input == 252 ? (taken == 1 ? clBtnFace : clRed) : (taken == 0 ? clRed : clLime);
      EXPECT_EQ(form->VideoLabels[o]->color(), colour) << o;
    }
  }
};

}  // namespace

TEST_F(ConfigFileTest, AGoldenFileOpensIntoEveryNameRouteAndGroupAndSavesBackByteForByte) {
  ASSERT_TRUE(StartConnected());
  const QByteArray golden = GoldenRecord();
  ASSERT_TRUE(WriteBytes("golden.cfg", golden));
  form->GroupingRadioGroup->button(4)->click();
  EXPECT_EQ(Open(Path("golden.cfg")), std::vector<QString>{OpenedText});
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(form->Updating, 0);

  ExpectWindowShows(golden);
  // The names as the operator reads them, decoded from Windows-1252.
  EXPECT_EQ(form->InputButtons[0]->text(), "CAM1");
  EXPECT_EQ(form->InputButtons[1]->text(), "ABCDEF");
  EXPECT_EQ(form->InputButtons[2]->text(), "");
  EXPECT_EQ(form->InputButtons[3]->text(), QString::fromUtf8("Caf\u00e9\u20ac"));
  EXPECT_EQ(form->InputButtons[4]->text(), QString::fromUtf8("\u0081x"));
  EXPECT_EQ(form->GroupExistCheckBoxes[1]->text(), "Group 2 (A (B))");
  EXPECT_EQ(form->PresetButtons[7]->text(), "Night!");
  EXPECT_EQ(form->VideoLabels[0]->text(), "5");
  EXPECT_EQ(form->VideoLabels[2]->color(), clRed);
  // Group 1 is chosen and shown; groups 2 and 7 exist.
  EXPECT_EQ(form->GroupingRadioGroup->itemIndex(), 0);
  EXPECT_TRUE(form->GroupingRadioGroup->button(0)->isChecked());
  EXPECT_TRUE(form->GroupingInputPageControl->isEnabled());
  EXPECT_TRUE(form->GroupingOutputPageControl->isEnabled());
  EXPECT_TRUE(form->GroupingRemoveButton->isEnabled());
  for (int g = 0; g < 8; ++g) EXPECT_EQ(form->GroupExistCheckBoxes[g]->isChecked(), g == 1 || g == 6) << g;
  form->GroupingRadioGroup->button(1)->click();
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(form->GroupOutputButtons[k]->color(), k == 2 || k == 3 ? clYellow : clBtnFace) << k;
    EXPECT_EQ(form->GroupInputButtons[k]->color(), k == 0 || k == 1 ? clYellow : clBtnFace) << k;
  }

  // Saved again: reserved bytes, spare slots and what follows a NUL are
  // carried over from the file opened; names go back to the same bytes.
  EXPECT_EQ(Save(Path("again.cfg")), std::vector<QString>{});
  EXPECT_EQ(FileBytes("again.cfg"), golden);
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(ConfigFileTest, ASaveRightAfterStartHoldsUnroutedOutputsNoGroupsAndTheNumbers) {
  ASSERT_TRUE(ShowWithoutConnecting());
  EXPECT_EQ(Save(Path("start.cfg")), std::vector<QString>{});
  QByteArray expected(520, '\0');
  for (int k = 0; k < 16; ++k) {
    expected[RoutesAt + 2 * k] = char(252);
    expected[RoutesAt + 2 * k + 1] = 1;
  }
  for (int k = 0; k < 8 * 16 + 16; ++k) expected[GroupInputsAt + k] = char(252);
  for (int k = 0; k < 16; ++k) {
    PutSlot(expected, InputNamesAt + 6 * k, Short(QByteArray::number(k + 1)));
    PutSlot(expected, OutputNamesAt + 6 * k, Short(QByteArray::number(k + 1)));
  }
  for (int k = 0; k < 8; ++k) {
    PutSlot(expected, GroupNamesAt + 6 * k, Short(QByteArray::number(k + 1)));
    PutSlot(expected, PresetNamesAt + 6 * k, Short(QByteArray::number(k + 1)));
  }
  EXPECT_EQ(FileBytes("start.cfg"), expected);
}

TEST_F(ConfigFileTest, ANameTypedAndNotYetLeftIsSavedAndSixCharactersFillTheSlot) {
  ASSERT_TRUE(ShowWithoutConnecting());
  form->InputLabelEdits[0]->selectAll();
  QTest::keyClicks(form->InputLabelEdits[0], "ABCDEFG");
  TypeText(form->GroupLabelEdits[2], QString::fromLatin1("N\xe9"));
  ASSERT_EQ(form->InputLabelEdits[0]->text(), "ABCDEF");
  EXPECT_EQ(Save(Path("typed.cfg")), std::vector<QString>{});
  EXPECT_EQ(form->InputButtons[0]->text(), "1");  // not applied yet
  const QByteArray saved = FileBytes("typed.cfg");
  EXPECT_EQ(saved.mid(InputNamesAt, 8), QByteArray("ABCDEF2\0", 8));
  EXPECT_EQ(saved.mid(GroupNamesAt + 12, 6), QByteArray("3N\xe9\0\0\0", 6));

  form->ResetInputLabelsButton->click();
  form->ResetGroupLabelsButton->click();
  EXPECT_EQ(Open(Path("typed.cfg")), std::vector<QString>{OpenedText});
  EXPECT_EQ(form->InputLabelEdits[0]->text(), "ABCDEF");
  EXPECT_EQ(form->InputButtons[0]->text(), "ABCDEF");
  EXPECT_EQ(form->GroupInputButtons[0]->text(), "ABCDEF");
  EXPECT_EQ(form->GroupExistCheckBoxes[2]->text(), QString::fromLatin1("Group 3 (3N\xe9)"));
}

TEST_F(ConfigFileTest, PendingRoutesComeBackRedAndCancelRevertsToTheInputsCommittedBeforeTheOpen) {
  Prepare([](emu::SwitcherState& s) {
    s.routes[0] = {1, 1};
    s.committed[0] = 1;
  });
  ASSERT_TRUE(StartConnected());
  form->OutputButtons[0]->click();
  form->InputButtons[4]->click();
  EXPECT_EQ(Sent(), Lines{"RTEMP 1 5"});
  EXPECT_EQ(Save(Path("pending.cfg")), std::vector<QString>{});
  form->CancelTakeButton->click();
  EXPECT_EQ(Sent(), Lines{"TAKE 0"});
  ASSERT_EQ(form->VideoLabels[0]->text(), "2");
  ASSERT_EQ(form->VideoLabels[0]->color(), clLime);

  EXPECT_EQ(Open(Path("pending.cfg")), std::vector<QString>{OpenedText});
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(form->VideoLabels[0]->text(), "5");
  EXPECT_EQ(form->VideoLabels[0]->color(), clRed);
  EXPECT_EQ(form->RouteTable[0].Taken, 0);
  EXPECT_EQ(form->CommittedInput[0], 1);

  form->CancelTakeButton->click();
  EXPECT_EQ(Sent(), Lines{"TAKE 0"});
  EXPECT_EQ(form->VideoLabels[0]->text(), "2");
  EXPECT_EQ(form->VideoLabels[0]->color(), clLime);
  ExpectSwitcherMatchesWindow();
}

TEST_F(ConfigFileTest, OnAnEightByEightModelASaveKeepsSlotsNineToSixteen) {
  Prepare([](emu::SwitcherState& s) { s.modelCode = 10; });
  ASSERT_TRUE(StartConnected());
  const QByteArray golden = GoldenRecord();
  ASSERT_TRUE(WriteBytes("golden.cfg", golden));
  EXPECT_EQ(Open(Path("golden.cfg")), std::vector<QString>{OpenedText});
  // An open fills all sixteen edits of each kind.
  EXPECT_EQ(form->InputLabelEdits[15]->text(), "In16");
  EXPECT_EQ(form->OutputLabelEdits[8]->text(), "Out9");
  form->ResetInputLabelsButton->click();
  form->ResetOutputLabelsButton->click();
  EXPECT_EQ(Save(Path("eight.cfg")), std::vector<QString>{});
  const QByteArray saved = FileBytes("eight.cfg");
  // Slots 1 to 8 take the reset names; after the NUL they keep the opened bytes.
  for (int k = 0; k < 8; ++k) {
    const QByteArray name = QByteArray::number(k + 1) + '\0';
    EXPECT_EQ(saved.mid(InputNamesAt + 6 * k, 6), name + golden.mid(InputNamesAt + 6 * k + 2, 4)) << k;
    EXPECT_EQ(saved.mid(OutputNamesAt + 6 * k, 6), name + golden.mid(OutputNamesAt + 6 * k + 2, 4)) << k;
  }
  EXPECT_EQ(saved.mid(InputNamesAt + 48, 54), golden.mid(InputNamesAt + 48, 54));
  EXPECT_EQ(saved.mid(OutputNamesAt + 48, 54), golden.mid(OutputNamesAt + 48, 54));
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(ConfigFileTest, AnythingButAPlainFileOf520BytesIsRefusedAndChangesNothing) {
  ASSERT_TRUE(ShowWithoutConnecting());
  ASSERT_TRUE(WriteBytes("golden.cfg", GoldenRecord()));
  ASSERT_EQ(Open(Path("golden.cfg")), std::vector<QString>{OpenedText});
  ASSERT_TRUE(QDir().mkdir("folder.cfg"));
  ASSERT_EQ(mkfifo("fifo.cfg", 0644), 0);
  ASSERT_TRUE(WriteBytes("unreadable.cfg", QByteArray(520, 'u')));
  ASSERT_TRUE(QFile::setPermissions("unreadable.cfg", QFileDevice::WriteOwner));

  struct Case {
    QString name;
    QString message;
    std::function<bool()> prepare;  // false: it could not be made
  };
  const Case cases[] = {
      {"519 bytes", WrongSize, [] { return WriteBytes("short.cfg", QByteArray(519, '\x01')); }},
      {"521 bytes", WrongSize, [] { return WriteBytes("short.cfg", QByteArray(521, '\x01')); }},
      {"empty", WrongSize, [] { return WriteBytes("short.cfg", {}); }},
      {"missing", CannotOpen, [] { return QFile::remove("short.cfg"); }},
  };
  const QByteArray before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    ASSERT_TRUE(c.prepare());
    EXPECT_EQ(Open(Path("short.cfg")), std::vector<QString>{c.message});
    EXPECT_EQ(Snapshot(), before);
  }
  // A folder, a pipe, a device: no plain file, nothing read and nothing waited for.
  for (const QString& name : {Path("folder.cfg"), Path("fifo.cfg"), QStringLiteral("/dev/null")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(Open(name), std::vector<QString>{CannotOpen});
    EXPECT_EQ(Snapshot(), before);
  }
  {
    ObeyFilePermissions asUser;
    ASSERT_TRUE(asUser.ok());
    EXPECT_EQ(Open(Path("unreadable.cfg")), std::vector<QString>{CannotOpen});
  }
  EXPECT_EQ(Snapshot(), before);
  // Cancelled: no box, nothing changed.
  EXPECT_EQ(Open(std::nullopt), std::vector<QString>{});
  EXPECT_EQ(Snapshot(), before);
}

// The dialogs keep the class library's defaults: any name, no filter.
TEST_F(ConfigFileTest, TheDialogsTakeAnyNameAndCancelDoesNothing) {
  ASSERT_TRUE(ShowWithoutConnecting());
  EXPECT_EQ(Save(std::nullopt), std::vector<QString>{});
  EXPECT_EQ(Save(Path("no extension")), std::vector<QString>{});
  EXPECT_EQ(FileBytes("no extension").size(), 520);
  EXPECT_EQ(Open(Path("no extension")), std::vector<QString>{OpenedText});
  const auto requests = TestResponder::instance().takeFileRequests();
  ASSERT_EQ(requests.size(), 3u);
  const Dialogs::FileKind kinds[] = {Dialogs::FileKind::Save, Dialogs::FileKind::Save, Dialogs::FileKind::Open};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(requests[k].kind, kinds[k]);
    EXPECT_TRUE(requests[k].filter.isEmpty());
    EXPECT_EQ(requests[k].owner, form.get());
  }
  EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"no extension"});
}

// A save that cannot be completed says so and leaves the file that was
// there byte for byte as it was; no half-written file is left behind.
// Permissions are obeyed as by any user, root too.
TEST_F(ConfigFileTest, AFailedSaveShowsAMessageAndLeavesTheEarlierFileAsItWas) {
  ASSERT_TRUE(ShowWithoutConnecting());
  const QByteArray earlier = GoldenRecord();
  LockedFolder locked("locked", {{"readonly.cfg", earlier, QFileDevice::ReadOwner}});
  ASSERT_TRUE(locked.ok());
  ASSERT_TRUE(WriteBytes("earlier.cfg", earlier));
  ASSERT_TRUE(WriteBytes("readonly.cfg", earlier));
  ASSERT_TRUE(QFile::setPermissions("readonly.cfg", QFileDevice::ReadOwner));
  ASSERT_TRUE(QDir().mkdir("folder.cfg"));
  form->InputLabelEdits[0]->setText("new");

  struct Case {
    const char* name;
    QString target;
    QString message;
    std::function<void()> save;  // empty: a plain save
  };
  const auto asUser = [this](const QString& target) {
    return [this, target] {
      ObeyFilePermissions user;
      ASSERT_TRUE(user.ok());
      EXPECT_EQ(Save(target), std::vector<QString>{CannotCreate});
    };
  };
  const Case cases[] = {
      {"a folder as the target", Path("folder.cfg"), CannotCreate, nullptr},
      {"a device as the target", "/dev/full", CannotCreate, nullptr},
      {"a new file in a read-only folder", Path("locked/new.cfg"), CannotCreate, asUser(Path("locked/new.cfg"))},
      {"a read-only file in a read-only folder", Path("locked/readonly.cfg"), CannotCreate,
       asUser(Path("locked/readonly.cfg"))},
      {"a read-only file", Path("readonly.cfg"), CannotCreate, asUser(Path("readonly.cfg"))},
      {"a full disk (a file-size limit)", Path("earlier.cfg"), CannotWrite,
       [this] {
         FileSizeLimit limit(100);
         ASSERT_TRUE(limit.ok());
         EXPECT_EQ(Save(Path("earlier.cfg")), std::vector<QString>{CannotWrite});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.save)
      c.save();
    else
      EXPECT_EQ(Save(c.target), std::vector<QString>{c.message});
  }
  EXPECT_EQ(FileBytes("earlier.cfg"), earlier);
  EXPECT_EQ(FileBytes("readonly.cfg"), earlier);
  EXPECT_EQ(FileBytes("locked/readonly.cfg"), earlier);
  EXPECT_TRUE(QFileInfo("folder.cfg").isDir());
  EXPECT_TRUE(QDir("folder.cfg").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  struct stat full {};
  ASSERT_EQ(stat("/dev/full", &full), 0);
  EXPECT_TRUE(S_ISCHR(full.st_mode));
  EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), (QStringList{"earlier.cfg", "readonly.cfg"}));
  EXPECT_EQ(QDir("locked").entryList(QDir::Files | QDir::Hidden), QStringList{"readonly.cfg"});

  // The same saves go through once the fault is gone, and keep the file's
  // permissions.
  EXPECT_EQ(Save(Path("earlier.cfg")), std::vector<QString>{});
  EXPECT_EQ(FileBytes("earlier.cfg").mid(InputNamesAt, 6), Short("new"));
  ASSERT_TRUE(
      QFile::setPermissions("readonly.cfg", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  {
    ObeyFilePermissions user;
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(Save(Path("readonly.cfg")), std::vector<QString>{});
  }
  EXPECT_EQ(FileBytes("readonly.cfg").mid(InputNamesAt, 6), Short("new"));
  EXPECT_EQ(Mode("readonly.cfg"), 0640u);
}

// In a folder where the operator may not make files, a file there that the
// operator may write takes the save in place: the same file, with its
// permissions. A save that fails part way puts back what the file held,
// where it could be read beforehand.
TEST_F(ConfigFileTest, InAFolderWithoutWritePermissionASaveWritesTheFileInPlace) {
  ASSERT_TRUE(ShowWithoutConnecting());
  const QByteArray earlier = GoldenRecord();
  LockedFolder locked("locked",
                      {{"kept.cfg", earlier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup},
                       {"writeonly.cfg", earlier, QFileDevice::WriteOwner}});
  ASSERT_TRUE(locked.ok());
  const ino_t inode = Inode("locked/kept.cfg");
  form->InputLabelEdits[0]->setText("new");
  {
    ObeyFilePermissions user;
    ASSERT_TRUE(user.ok());
    {
      FileSizeLimit limit(100);
      ASSERT_TRUE(limit.ok());
      EXPECT_EQ(Save(Path("locked/kept.cfg")), std::vector<QString>{CannotWrite});
      EXPECT_EQ(FileBytes("locked/kept.cfg"), earlier);
      EXPECT_EQ(Save(Path("locked/writeonly.cfg")), std::vector<QString>{LeftIncomplete});
    }
    EXPECT_EQ(Save(Path("locked/kept.cfg")), std::vector<QString>{});
  }
  const QByteArray saved = FileBytes("locked/kept.cfg");
  EXPECT_EQ(saved.size(), 520);
  EXPECT_EQ(saved.mid(InputNamesAt, 6), Short("new"));
  EXPECT_EQ(Inode("locked/kept.cfg"), inode);
  EXPECT_EQ(Mode("locked/kept.cfg"), 0640u);
  EXPECT_EQ(QDir("locked").entryList(QDir::Files | QDir::Hidden), (QStringList{"kept.cfg", "writeonly.cfg"}));

  // What was saved there opens again.
  form->ResetInputLabelsButton->click();
  EXPECT_EQ(Open(Path("locked/kept.cfg")), std::vector<QString>{OpenedText});
  EXPECT_EQ(form->InputLabelEdits[0]->text(), "new");
  EXPECT_EQ(form->InputButtons[0]->text(), "new");
}

// Files of 520 random bytes (routes and groups out of range, names without
// a NUL, bytes above 127) open without a crash and without an index outside
// the tables; the window shows what they hold and stays usable.
TEST_F(ConfigFileTest, RandomRecordsOpenAndTheWindowStaysWithinItsTables) {
  ASSERT_TRUE(ShowWithoutConnecting());
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> byte(0, 255);
  constexpr int Records = 2000;
  for (int n = 0; n < Records; ++n) {
    SCOPED_TRACE("record " + std::to_string(n));
    QByteArray record(520, '\0');
    for (char& b : record) b = static_cast<char>(byte(random));
    ASSERT_TRUE(WriteBytes("random.cfg", record));
    ASSERT_EQ(Open(Path("random.cfg")), std::vector<QString>{OpenedText});
    ExpectWindowShows(record);
    if (HasFailure()) break;
    if (n % 25 != 0) continue;
    // Routing, grouping and the Take and Cancel of what the file holds.
    for (int k = 0; k < 16; ++k) {
      form->OutputButtons[k]->click();
      form->InputButtons[(k * 7) % 16]->click();
    }
    form->TakeButton->click();
    for (int g = 0; g < 8; ++g) {
      form->GroupingRadioGroup->button(g)->click();
      form->GroupOutputButtons[(g * 5) % 16]->click();
      form->GroupInputButtons[(g * 3) % 16]->click();
    }
    form->GroupingRemoveButton->click();
    form->CancelTakeButton->click();
    EXPECT_EQ(Save(Path("random-again.cfg")), std::vector<QString>{});
  }
}

// Under a file-size limit of 0 the real Save dialog, opened and cancelled,
// cannot write its own settings; the program goes on (the process would be
// killed by the signal of the limit otherwise).
TEST_F(ConfigFileTest, UnderAFileSizeLimitOfNothingTheRealSaveDialogOpensAndCancels) {
  const QByteArray configHome = QDir::current().absoluteFilePath("config").toLocal8Bit();
  const QByteArray previousConfigHome = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", configHome);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit previous = limit;
  limit.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

  Dialogs::SetResponder(nullptr);
  bool shown = false;
  QTimer::singleShot(0, form.get(), [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      shown = true;
      dialog->reject();
    }
  });
  form->SaveConfigurationtoFile1->trigger();
  Dialogs::SetResponder(&TestResponder::instance());
  setrlimit(RLIMIT_FSIZE, &previous);
  if (previousConfigHome.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", previousConfigHome);

  EXPECT_TRUE(shown);
  EXPECT_TRUE(QDir::current().entryList({"*.cfg"}, QDir::Files).isEmpty());
}
