// The preset sequence on the Sequencing page against the emulated Unit(),
// with the clock sped up: the step rows, Start and Stop with their checks,
// the cycle with its dwell times and lit labels, and steps that fall due
// while another operation talks to the switcher.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

#include "PresetWindowFixture.h"
#include "TApdStatusLight.h"
#include "TTimer.h"

namespace {

using Lines = std::vector<std::string>;
using Time = std::chrono::steady_clock::time_point;

// Once connected the clock runs as fast as the switcher's answers allow: a
// recall's prompt waits keep their 2.2 s, and a 3 s dwell lasts 1.5 s.
constexpr double SequenceSpeed = ConsolePromptWaitAt2s;

const char* const NoneEnabled = "Error! No Preset Sequence enabled.";

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

class SequenceTest : public PresetWindowTest {
 protected:
  // Presets 1 to 8 of the unit used unless listed in empty, each with
  // output n routed from input n + 8 and the reclocker of output n on.
  void PrepareUsedPresets(std::vector<int> empty = {}) {
    Prepare([&](emu::SwitcherState& s) {
      for (int n = 1; n <= 8; ++n)
        if (std::count(empty.begin(), empty.end(), n) == 0)
          SetUnitPreset(s, n, {{n, n + 8}}, static_cast<uint16_t>(1u << (n - 1)));
    });
  }

  // The program started on the Sequencing page with the clock sped up; each
  // tick's end is recorded with the interval it leaves. False when the
  // start did not get there.
  [[nodiscard]] bool StartOnSequencingPage(double speed = SequenceSpeed) {
    return Completed([&] {
      ASSERT_TRUE(StartConnected());
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
      ChoosePage(form->SequencingTabSheet);
      Clock::SetSpeedFactor(speed);
      QObject::connect(form->PresetSeqTimer, &TTimer::OnTimer, [this] {
        tickEnds.push_back(Clock::NowMs());
        handlerEnd = std::chrono::steady_clock::now();
        tickIntervals.push_back(form->PresetSeqTimer->enabled() ? form->PresetSeqTimer->interval() : 0);
        // The test's timer that ran with the dwell just ended.
        if (!referenceFires.empty()) referenceOfTick = referenceFires.size() - 1;
        StartReference();
      });
    });
  }

  // A timer of the test's own, started when the program's is, for the same
  // interval: when it fires is when the window's loop could first run a
  // tick due then, however loaded the machine.
  void StartReference() {
    if (!form->PresetSeqTimer->enabled()) return;
    referenceFires.emplace_back();
    QTimer::singleShot(static_cast<int>(Clock::RealMs(form->PresetSeqTimer->interval())), Qt::PreciseTimer, form.get(),
                       [this, n = referenceFires.size() - 1] { referenceFires[n] = std::chrono::steady_clock::now(); });
  }

  void EnableStep(int n, const QString& preset, const QString& delay) {
    if (!form->PresetSeqEnableCheckBoxes[n - 1]->isChecked()) form->PresetSeqEnableCheckBoxes[n - 1]->click();
    TypeInto(form->PresetSeqEdits[n - 1], preset);
    TypeInto(form->PresetDelayEdits[n - 1], delay);
  }

  void ClickStart() {
    form->PresetSeqStartButton->click();
    startEnd = Clock::NowMs();
    handlerEnd = std::chrono::steady_clock::now();
    StartReference();
  }

  // The program started with every preset used and a sequence running over
  // step 1 (preset 1) and step 2 (preset 2), each held for delay seconds;
  // the lines of its first recall are forgotten. False when the start did
  // not get there.
  [[nodiscard]] bool RunStepsOneAndTwo(const char* delay, double speed = SequenceSpeed) {
    PrepareUsedPresets();
    if (!StartOnSequencingPage(speed)) return false;
    EnableStep(1, "1", delay);
    EnableStep(2, "2", delay);
    ClickStart();
    Sent();
    return true;
  }

  // The lines of one direct recall of preset n on a 16-output unit.
  Lines RecallLines(int n) {
    Lines lines{"RPRST " + std::to_string(n) + " 0"};
    const uint16_t mask = form->Presets[n - 1].ReclockerMask;
    for (int o = 1; o <= 16; ++o)
      lines.push_back("RCLOCK " + std::to_string(o) + " " + ((mask >> (o - 1)) & 1 ? "1" : "0"));
    return lines;
  }

  // The number of the one lime step label, 0 when none is.
  int LitLabel() const {
    int lit = 0;
    for (int k = 0; k < 8; ++k) {
      const QColor c = form->PresetSeqLabels[k]->color();
      EXPECT_TRUE(c == clLime || c == clBtnFace) << k + 1;
      if (c == clLime) {
        EXPECT_EQ(lit, 0) << "two lit labels";
        lit = k + 1;
      }
    }
    return lit;
  }

  static double ProgramMs(Time from, Time to) {
    return std::chrono::duration<double, std::milli>(to - from).count() * Clock::SpeedFactor();
  }

  // The dwell before the k-th batch of lines the unit got, on the program
  // clock. It starts when the recall before it has been done: never before
  // the unit got that recall's last line (so it is never short of that), and
  // at the latest when the handler that sent it returned. The step is due
  // at the dwell's end; later only if the window's loop could not run it
  // then: the test held the window longer (as its checks may on a loaded
  // machine), or the test's own timer for the same dwell fired late too
  // (the program's, started first, then runs first and holds the loop with
  // its recall, so the test's fires after it). The margin covers the tick's
  // start and its first line on the way.
  void ExpectDwellBefore(size_t k, int64_t dwellMs) {
    ASSERT_LT(k, batches.size());
    constexpr double MarginMs = 2500;
    const Batch& before = batches[k - 1];
    const Batch& batch = batches[k];
    EXPECT_GE(ProgramMs(before.lastLine, batch.firstLine), dwellMs - 20);
    double due = std::max<double>(dwellMs, ProgramMs(before.recallEnd, batch.loopFreed));
    ASSERT_LT(batch.reference, referenceFires.size());
    ASSERT_TRUE(RunUntil([&] { return referenceFires[batch.reference] != Time{}; }));
    due = std::max(due, ProgramMs(before.recallEnd, referenceFires[batch.reference]));
    EXPECT_LE(ProgramMs(before.recallEnd, batch.firstLine), due + MarginMs) << "before batch " << k;
  }

  void ExpectRunning(bool running) {
    EXPECT_EQ(form->PresetSeqApdStatusLight->lit(), running);
    EXPECT_EQ(form->PresetSequenceActiveBox->isEnabled(), !running);
  }

  // The lines the unit got since the last look, kept as a batch for
  // ExpectDwellBefore.
  Lines TakeLines() {
    const auto times = Unit().with([](emu::SwitcherProtocol& p) { return p.lineTimes; });
    if (!times.empty()) batches.push_back({times.front(), times.back(), loopFreed, handlerEnd, referenceOfTick});
    return Sent();
  }

  // Runs until the next recall has been sent (a tick sends all its lines
  // before the loop runs again); its lines.
  Lines NextRecall() {
    loopFreed = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunUntilUnitGets("RPRST", 5000));
    return TakeLines();
  }

  void ExpectOneBox(const QString& text) {
    const auto boxes = TestResponder::instance().takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].buttons, Dialogs::Buttons::Ok);
  }

  // The window's focus widget (the window need not be active: a status read
  // shows the progress window).
  QWidget* Focused() const { return form->focusWidget(); }

  std::vector<int64_t> tickEnds;
  std::vector<int> tickIntervals;
  // One batch of lines the unit got, with what the test knew then.
  struct Batch {
    Time firstLine;    // when the unit got its first line
    Time lastLine;     // and its last
    Time loopFreed;    // when the test last let the loop run before it
    Time recallEnd;    // when the handler that sent it returned
    size_t reference;  // the test's own timer that ran with the dwell before it
  };
  std::vector<Batch> batches;
  std::vector<Time> referenceFires;  // when each of the test's own timers fired
  Time loopFreed;
  Time handlerEnd;
  size_t referenceOfTick = 0;
  int64_t startEnd = 0;
};

}  // namespace

TEST_F(SequenceTest, StartWithNoStepCheckedShowsItsMessageAndChangesNothing) {
  PrepareUsedPresets();
  ASSERT_TRUE(StartOnSequencingPage());
  ClickStart();
  ExpectOneBox(NoneEnabled);
  ExpectRunning(false);
  EXPECT_FALSE(form->PresetSeqTimer->enabled());
  EXPECT_EQ(LitLabel(), 0);
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(SequenceTest, EnableBoxesEnableTheirRowsEditsAndDisabledRowsKeepTheirTexts) {
  ASSERT_TRUE(StartOnSequencingPage());
  for (int n = 1; n <= 8; ++n) {
    EXPECT_FALSE(form->PresetSeqEdits[n - 1]->isEnabled());
    EXPECT_EQ(form->PresetSeqEdits[n - 1]->text(), QString::number(n));
    EXPECT_EQ(form->PresetDelayEdits[n - 1]->text(), "3");
  }
  EnableStep(4, "6", "12");
  EXPECT_TRUE(form->PresetSeqEdits[3]->isEnabled());
  EXPECT_TRUE(form->PresetDelayEdits[3]->isEnabled());
  EXPECT_FALSE(form->PresetSeqEdits[2]->isEnabled());
  form->PresetSeqEnableCheckBoxes[3]->click();
  EXPECT_FALSE(form->PresetSeqEdits[3]->isEnabled());
  EXPECT_FALSE(form->PresetDelayEdits[3]->isEnabled());
  EXPECT_EQ(form->PresetSeqEdits[3]->text(), "6");
  EXPECT_EQ(form->PresetDelayEdits[3]->text(), "12");
  ClickStart();  // the unchecked step is out of the sequence
  ExpectOneBox(NoneEnabled);
}

// Steps 3 and 6: preset 2 for 3 s and preset 7 for 6 s, in turn.
TEST_F(SequenceTest, TwoStepsAlternateWithTheirDwellTimesAndLitLabels) {
  PrepareUsedPresets();
  ASSERT_TRUE(StartOnSequencingPage(SequenceSpeed));
  EnableStep(3, "2", "3");
  EnableStep(6, "7", "6");
  ClickStart();
  EXPECT_EQ(TakeLines(), RecallLines(2));
  EXPECT_EQ(LitLabel(), 3);
  ExpectRunning(true);
  EXPECT_TRUE(form->PresetSeqTimer->enabled());
  EXPECT_EQ(form->PresetSeqTimer->interval(), 3000);
  ExpectWindowMatchesUnit();

  const int presets[] = {7, 2, 7};
  const int labels[] = {6, 3, 6};
  const int dwells[] = {6000, 3000, 6000};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("tick " + std::to_string(k + 1));
    EXPECT_EQ(NextRecall(), RecallLines(presets[k]));
    EXPECT_EQ(LitLabel(), labels[k]);
    EXPECT_EQ(form->PresetSeqTimer->interval(), dwells[k]);
    ExpectRunning(true);
    ExpectWindowMatchesUnit();
  }
  ASSERT_EQ(batches.size(), 4u);
  // Each dwell counts from the end of the recall before it, and no step
  // comes late.
  ExpectDwellBefore(1, 3000);
  ExpectDwellBefore(2, 6000);
  ExpectDwellBefore(3, 3000);
  form->PresetSeqStopButton->click();
}

// Stop in the middle of step 6's 10 s: nothing more is recalled.
TEST_F(SequenceTest, StopDuringADwellEndsTheSequenceAndTheLastStepStaysLit) {
  PrepareUsedPresets();
  ASSERT_TRUE(StartOnSequencingPage());
  EnableStep(3, "2", "5");
  EnableStep(6, "7", "10");
  ClickStart();
  EXPECT_EQ(Sent(), RecallLines(2));
  EXPECT_EQ(NextRecall(), RecallLines(7));
  EXPECT_EQ(form->PresetSeqTimer->interval(), 10000);

  form->PresetSeqStopButton->click();
  ExpectRunning(false);
  EXPECT_FALSE(form->PresetSeqTimer->enabled());
  EXPECT_EQ(LitLabel(), 6);  // the last recalled step stays lit
  RunForProgramTime(12000);  // longer than the dwell in force at Stop
  EXPECT_EQ(Sent(), Lines{});
  ExpectWindowMatchesUnit();
}

TEST_F(SequenceTest, TheSamePresetInTwoStepsIsRecalledAtEach) {
  PrepareUsedPresets();
  ASSERT_TRUE(StartOnSequencingPage());
  EnableStep(1, "4", "3");
  EnableStep(8, "4", "3");
  ClickStart();
  EXPECT_EQ(Sent(), RecallLines(4));
  EXPECT_EQ(NextRecall(), RecallLines(4));
  EXPECT_EQ(LitLabel(), 8);
  EXPECT_EQ(NextRecall(), RecallLines(4));
  EXPECT_EQ(LitLabel(), 1);  // wrapped from step 8 to step 1
  form->PresetSeqStopButton->click();
}

TEST_F(SequenceTest, OneEnabledStepIsRecalledOnceAndThenHoldsUntilStop) {
  PrepareUsedPresets();
  ASSERT_TRUE(StartOnSequencingPage());
  EnableStep(5, "3", "3");
  ClickStart();
  EXPECT_EQ(Sent(), RecallLines(3));
  RunForProgramTime(10000);  // more than three dwells
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(tickEnds.size(), 1u);
  EXPECT_FALSE(form->PresetSeqTimer->enabled());
  ExpectRunning(true);
  EXPECT_EQ(LitLabel(), 5);

  form->PresetSeqStopButton->click();
  ExpectRunning(false);
  EXPECT_EQ(LitLabel(), 5);
  EXPECT_EQ(Sent(), Lines{});
}

// The texts typed into a step's edits, checked when the focus leaves.
TEST_F(SequenceTest, PresetAndDelayEditsAcceptOnlyNumbersWithinTheirLimits) {
  ASSERT_TRUE(StartOnSequencingPage());
  form->PresetSeqEnableCheckBoxes[0]->click();
  const QString presetLimits = "Error! Preset number out of limits (1-8)";
  const QString delayLimits = "Error! Delay number out of limits (3-9999)";
  const auto notValid = [](const char* text, const char* what) {
    return QStringLiteral("Error! '") + text + "' is not a valid " + what + " number.";
  };
  struct Case {
    bool delay;
    const char* typed;
    QString message;  // empty: accepted
  };
  const Case cases[] = {
      {false, "0", presetLimits},
      {false, "9", presetLimits},
      {false, "10", presetLimits},
      {false, "", notValid("", "Preset")},
      {false, "a", notValid("a", "Preset")},
      {false, "-", notValid("-", "Preset")},
      {false, "5 ", notValid("5 ", "Preset")},
      {false, "+", notValid("+", "Preset")},
      {false, "x9", presetLimits},
      {false, "-1", presetLimits},
      {false, "05", {}},
      {false, " 5", {}},
      {false, "$8", {}},
      {true, "2", delayLimits},
      {true, "-1", delayLimits},
      {true, "3", {}},
      {true, "9999", {}},
      {true, "0x10", {}},
      {true, "1 2", notValid("1 2", "Delay")},
      {true, "3s", notValid("3s", "Delay")},
      {true, "0x", notValid("0x", "Delay")},
      {true, "99999", {}},  // typing stops at four characters: 9999
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.delay ? "delay " : "preset ") + "'" + c.typed + "'");
    TEdit* edit = c.delay ? form->PresetDelayEdits[0] : form->PresetSeqEdits[0];
    TypeInto(edit, QString::fromLatin1(c.typed));
    QTest::keyClick(edit, Qt::Key_Tab);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
      EXPECT_EQ(edit->Tag, 0);
      EXPECT_NE(Focused(), edit);
    } else {
      ExpectOneBox(c.message);
      EXPECT_EQ(edit->Tag, 1);
      EXPECT_EQ(Focused(), edit);
      EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));  // the operator corrects it
    }
  }
  EXPECT_EQ(form->PresetDelayEdits[0]->text(), "9999");
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(SequenceTest, AnInvalidDelayInStepTwoFocusesItsEditAndStartsNothing) {
  PrepareUsedPresets();
  ASSERT_TRUE(StartOnSequencingPage());
  EnableStep(1, "1", "4");
  EnableStep(2, "2", "2");
  ClickStart();
  ExpectOneBox("Error! Delay number out of limits (3-9999)");
  EXPECT_EQ(Focused(), form->PresetDelayEdit2);
  EXPECT_EQ(form->PresetDelayEdit2->Tag, 1);
  ExpectRunning(false);
  EXPECT_FALSE(form->PresetSeqTimer->enabled());
  EXPECT_EQ(LitLabel(), 0);
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(SequenceTest, AStepWithAnEmptyPresetEndsStartWithItsMessage) {
  PrepareUsedPresets({3});
  ASSERT_TRUE(StartOnSequencingPage());
  EnableStep(1, "2", "3");
  EnableStep(4, "3", "3");
  EnableStep(6, "1", "3");
  form->PresetSeqEdit1->setFocus();
  ClickStart();
  ExpectOneBox("Error! Preset #'3' is currently empty. Select a different Preset number");
  EXPECT_EQ(Focused(), form->PresetSeqEdit4);
  ExpectRunning(false);
  EXPECT_EQ(LitLabel(), 0);
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(SequenceTest, StopThenStartBeginsAgainFromTheFirstEnabledStep) {
  PrepareUsedPresets();
  ASSERT_TRUE(StartOnSequencingPage());
  EnableStep(3, "2", "3");
  EnableStep(6, "7", "3");
  EnableStep(7, "5", "3");
  ClickStart();
  Sent();
  EXPECT_EQ(NextRecall(), RecallLines(7));
  form->PresetSeqStopButton->click();
  EXPECT_EQ(LitLabel(), 6);
  ClickStart();
  EXPECT_EQ(Sent(), RecallLines(2));
  EXPECT_EQ(LitLabel(), 3);
  EXPECT_EQ(NextRecall(), RecallLines(7));
  form->PresetSeqStopButton->click();
}

// Start pressed during a run after a status read has emptied a step's
// preset: the run is stopped first, so the failed check leaves no timer
// running over a half-rebuilt table, and the focus can go to the edit.
TEST_F(SequenceTest, StartDuringARunStopsItBeforeItsChecks) {
  ASSERT_TRUE(RunStepsOneAndTwo("9999"));
  Prepare([](emu::SwitcherState& s) { s.presets[1] = emu::Preset{}; });
  form->ReadfromVextrals1->trigger();
  Sent();
  ASSERT_EQ(form->Presets[1].Used, 0);

  ClickStart();
  ExpectOneBox("Error! Preset #'2' is currently empty. Select a different Preset number");
  ExpectRunning(false);
  EXPECT_FALSE(form->PresetSeqTimer->enabled());
  EXPECT_EQ(Focused(), form->PresetSeqEdit2);
  EXPECT_EQ(Sent(), Lines{});

  // A Start that passes restarts with a new recall.
  TypeInto(form->PresetSeqEdit2, "3");
  ClickStart();
  EXPECT_EQ(Sent(), RecallLines(1));
  ExpectRunning(true);
  form->PresetSeqStopButton->click();
}

// A step that falls due while a preview is pending ends the preview as its
// Cancel would, without re-sending reclockers that the recall sends anyway.
TEST_F(SequenceTest, AStepDueDuringAPreviewEndsThePreviewFirst) {
  ASSERT_TRUE(RunStepsOneAndTwo("3"));
  Preview(5);
  ASSERT_EQ(form->PresetRecallPending, 1);
  EXPECT_EQ(NextRecall(), RecallLines(2));
  ExpectBoxIdle();
  ExpectWindowMatchesUnit();
  form->PresetSeqStopButton->click();
}

// A tick that falls due during a serial status read waits for the read to
// end: no line of its recall comes between a query and its reply.
TEST_F(SequenceTest, AStepDueDuringASerialStatusReadRunsWhenTheReadHasEnded) {
  ASSERT_TRUE(RunStepsOneAndTwo("3", SequenceSpeed));
  emu::Faults slow;
  // About two seconds of replies, each well within its wait.
  slow.baud = 9600;
  Unit().setFaults(slow);
  form->ReadfromVextrals1->trigger();
  const int64_t readEnd = Clock::NowMs();
  Unit().setFaults({});
  ASSERT_GT(readEnd - startEnd, 3000) << "the read ended before the step fell due";
  ASSERT_TRUE(tickEnds.empty() || tickIntervals[0] != 3000) << "the step ran during the read";

  ASSERT_TRUE(RunUntilUnitGets("RPRST", 2000));
  const Lines lines = TakeLines();
  const auto isQuery = [](const std::string& line) { return line.find("INFOVX") != std::string::npos; };
  const auto lastQuery = std::find_if(lines.rbegin(), lines.rend(), isQuery).base();
  const auto firstQuery = std::find_if(lines.begin(), lines.end(), isQuery);
  ASSERT_NE(firstQuery, lines.end());
  EXPECT_EQ(*firstQuery, "MINFOVX");
  EXPECT_EQ(*(lastQuery - 1), "PGINFOVX 7");
  for (auto line = firstQuery; line != lastQuery; ++line) EXPECT_TRUE(isQuery(*line)) << *line;
  EXPECT_EQ(Lines(lastQuery, lines.end()), RecallLines(2));
  EXPECT_EQ(LitLabel(), 2);

  // The next dwell counts from that recall.
  EXPECT_EQ(NextRecall(), RecallLines(1));
  ASSERT_EQ(batches.size(), 2u);
  ExpectDwellBefore(1, 3000);
  form->PresetSeqStopButton->click();
}

// Start clicked while a status read waits for a reply does nothing: its
// recall would come between a query and its reply.
TEST_F(SequenceTest, StartDuringAStatusReadDoesNothing) {
  PrepareUsedPresets();
  ASSERT_TRUE(StartOnSequencingPage());
  EnableStep(1, "1", "3");
  bool clicked = false;
  WhileBusy([&] {
    clicked = true;
    form->PresetSeqStartButton->click();
  });
  form->ReadfromVextrals1->trigger();
  ASSERT_TRUE(clicked) << "the read had ended before Start was clicked";
  for (const std::string& line : Sent()) EXPECT_NE(line.find("INFOVX"), std::string::npos) << line;
  ExpectRunning(false);
  EXPECT_EQ(LitLabel(), 0);
}

// The operator gives up each retry of the link; the boxes are counted.
class SequenceLinkLossTest : public SequenceTest {
 protected:
  void SetUp() override {
    SequenceTest::SetUp();
    TestResponder::instance().whileOpen = [this](const Dialogs::Box& box) {
      if (box.caption != "COM Port error") return;
      ++retryBoxes;
      TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
    };
  }

  // A run over steps 1 and 2 whose link is lost by faults while step 2 is
  // recalled; returns once the sequence has stopped, or after a bound.
  // False when the run did not start.
  [[nodiscard]] bool LoseLinkAtStepTwo(const emu::Faults& faults, double speed = SequenceSpeed) {
    if (!RunStepsOneAndTwo("3")) return false;
    Clock::SetSpeedFactor(speed);
    TestResponder::instance().takeBoxes();
    Unit().setFaults(faults);
    RunUntil([this] { return !form->PresetSeqApdStatusLight->lit(); }, 20000);
    return true;
  }

  // The sequence stopped at step 2 after one retry box; three dwells later
  // nothing more was asked or sent, and nothing spun meanwhile.
  void ExpectStoppedAfterOneRetry() {
    ExpectRunning(false);
    EXPECT_FALSE(form->PresetSeqTimer->enabled());
    EXPECT_EQ(retryBoxes, 1);
    ASSERT_TRUE(Unit().waitUntilQuiet());  // what went out before the stop has come
    Sent();
    const auto boxes = TestResponder::instance().takeBoxes();
    for (const Dialogs::Box& box : boxes)
      EXPECT_TRUE(box.caption == "COM Port error" || box.text.startsWith("Note: COM Port #1"))
          << box.text.toStdString();
    QElapsedTimer idle;
    idle.start();
    const double cpuBefore = CpuMs();
    RunForProgramTime(3 * 3000);
    EXPECT_LT(CpuMs() - cpuBefore, static_cast<double>(idle.elapsed()) / 2);
    EXPECT_EQ(retryBoxes, 1);
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    EXPECT_EQ(Sent(), Lines{});
  }

  int retryBoxes = 0;
};

// The switcher goes away as step 2's recall comes: the switcher still has
// step 1, and so has the window.
TEST_F(SequenceLinkLossTest, ALostRecallStopsTheSequenceWithTheWindowStillAtTheStepBefore) {
  emu::Faults gone;
  gone.hangUpBefore = "RPRST";
  ASSERT_TRUE(LoseLinkAtStepTwo(gone));
  ExpectStoppedAfterOneRetry();
  EXPECT_EQ(LitLabel(), 1);
  ExpectWindowMatchesUnit();
  EXPECT_EQ(form->VideoLabels[0]->text(), "9");  // preset 1
  EXPECT_EQ(form->VideoLabels[1]->text(), "--");
}

// The recall of step 2 is taken and the switcher goes away on the first
// reclocker line after it: the window shows the recalled preset, as the
// switcher does, and no further line is tried.
TEST_F(SequenceLinkLossTest, ALostReclockerLineEndsTheRecallAndStopsTheSequence) {
  emu::Faults gone;
  gone.hangUpBefore = "RCLOCK";
  ASSERT_TRUE(LoseLinkAtStepTwo(gone));
  EXPECT_EQ(Unit().lines().size(), 2u);  // RPRST 2 0, RCLOCK 1 0
  ExpectStoppedAfterOneRetry();
  EXPECT_EQ(LitLabel(), 2);
  ExpectWindowMatchesUnit();
  EXPECT_EQ(form->VideoLabels[1]->text(), "10");  // preset 2
  EXPECT_EQ(form->VideoLabels[1]->color(), clLime);
}

// A silent switcher: each wait of the step is bounded, the operator gives up
// once, and the sequence stops.
TEST_F(SequenceLinkLossTest, ASilentSwitcherCostsOneRetryAndStopsTheSequence) {
  ASSERT_TRUE(LoseLinkAtStepTwo(Silent(), 40));
  ExpectStoppedAfterOneRetry();
  EXPECT_EQ(LitLabel(), 1);
}
