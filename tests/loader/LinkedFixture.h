#pragma once
// The loader linked to an emulated unit (pseudo-terminal as COM1, or
// loopback TCP), with helpers to write files and run scripts.
#include <QFile>
#include <QThread>
#include <string>

#include "LoaderFixture.h"
#include "LoopbackAddress.h"

class LinkedFixture : public LoaderFixture {
 protected:
  void SetUp() override {
    LoaderFixture::SetUp();
    ASSERT_TRUE(ownAddress.ok()) << "no loopback address of this process's own";
  }

  // A unit on COM1 or on this process's own address at any port, the loader
  // linked to it and expecting the loader prompt as after start. When the
  // link does not come up the test has failed fatally: the body stops at
  // ASSERT_FALSE(HasFatalFailure()) after it.
  TRomcasterForm& linked(bool tcp = false) {
    const std::string& address = ownAddress.address();
    // The unit before goes first: its end hands its COM port back as absent.
    unit.reset();
    unit = tcp ? EmulatedLoaderUnit::OnTcp(address) : EmulatedLoaderUnit::OnCom(1);
    const bool made = unit->ok();
    TRomcasterForm& form = create();
    [&] {
      ASSERT_TRUE(made) << "no emulated unit " << (tcp ? "at " + address : std::string("on COM1"));
      if (tcp) {
        ASSERT_TRUE(connectTcp(*unit, address.c_str()));
      } else {
        form.ApdComPort1->setComNumber(1);
        ASSERT_TRUE(form.ApdComPort1->setOpen(true)) << "COM1 does not open";
      }
    }();
    MainUnit.ExpectedPrompt = MainUnit.LoaderPromptChar;
    return form;
  }

  // False when the file could not be written.
  [[nodiscard]] static bool writeFile(const QString& name, const QByteArray& content) {
    QFile f(name);
    const bool written = f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    EXPECT_TRUE(written) << "cannot write " << name.toStdString() << ": " << f.errorString().toStdString();
    return written;
  }

  // Runs a script as the Open-script button does after its dialog; -1 when
  // the script file could not be written.
  int runScript(const QByteArray& content, const char* name = "test.sld") {
    if (!writeFile(QString::fromLatin1(name), content)) return -1;
    RomcasterForm->ClearScriptLines(nullptr);
    RomcasterForm->ScriptPath = name;
    ProgressForm->CancelRequested = 0;
    return RomcasterForm->read_ini();
  }

  // What the unit has received once it has taken at least `size` bytes and
  // its line has gone quiet.
  QByteArray receivedAfter(qsizetype size) {
    unit->waitFor([&](const emu::LoaderUnitProtocol& p) { return p.received.size() >= size; }, 5000);
    EXPECT_TRUE(unitQuiet(*unit));
    return unit->received();
  }

  std::unique_ptr<EmulatedLoaderUnit> unit;

  // Points the Ethernet dialog at this process's own address, where nothing
  // listens and a connect is refused at once.
  void dialogAtOwnRefusingAddress() {
    const auto parts = AddressParts(ownAddress.address());
    ClientSocketForm->SetAddress({parts[0], parts[1], parts[2], parts[3]});
  }

  // An address no other test process uses; held at the port every test
  // process claims its addresses at, so its other ports are free for this
  // process's units.
  RefusingLoopbackAddress ownAddress;
};
