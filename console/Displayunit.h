#pragma once
// The redraw of the main window from the state: one helper per kind of
// control change, and the four steps of the whole redraw. All reach the
// window through MatrixForm; o is an output, i an input, 0 to 15.
#include <QColor>
#include <QString>

#include "StateRecords.h"

// "Delvo Quorin, LLC :- VX Control <model> (<inputs> x <outputs>)".
QString ModelCaption(const ModelInfo& model);

void ResetOutputButtonColors();
void SetOutputButtonColor(int o, const QColor& colour);  // o outside 0..15 does nothing
void ShowOutputVideoText(int o);
void ShowOutputVideoColor(int o);
void ShowOutputReclock(int o);  // a box that changes runs its click handler
void EnableOutputControls(int o, bool on);
void EnableOutputLabel(int o, bool on);

void ResetInputButtonColors();
void SetInputButtonColor(int i, const QColor& colour);  // i outside 0..15 (such as 252) does nothing
void HighlightRoutedInput(int o);                       // NoneIndex does nothing
void EnableInputButton(int i, bool on);
// Every input button as routing allows it: the model's inputs, for a
// selected output those its group allows, none while a preview is pending.
void EnableInputButtons();
void EnableInputLabel(int i, bool on);

// The steps of TMatrixForm::RefreshFromState, in its order.
void ShowModelAndRows();
void EnableLabelEditors();
void RebuildGroupingView();
void ShowSystemInfo();
