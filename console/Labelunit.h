#pragma once
// Names of inputs, outputs, groups and presets: the Labeling page's edits
// and the captions that show the names. Free functions over MatrixForm; i is
// an input, o an output 0 to 15, g a group and p a preset 0 to 7.
#include <QByteArray>
#include <QString>

class TEdit;

// The exit step of one name edit: the captions of its input, output, group
// or preset take the edit's text.
void ShowInputName(int i);
void ShowOutputName(int o);
void ShowGroupName(int g);
void ShowPresetName(int p);

// Enter in a name edit hands the focus to the next edit of the chain
// (inputs, outputs, groups, presets, and round again) that can take it.
void PassNameFocusOn(TEdit* edit, char key);

// The name edits take only what a name can hold: characters of the code
// page the configuration file keeps names in.
void LimitNameEdits();

// ---- The code page of names ----
// Names are kept in Windows-1252, one byte a character, as the files written
// on the console's original platform hold them. The five bytes that code
// page leaves undefined stand for the control characters of the same number,
// so every byte of a slot reads back as it was. NUL is no name character: it
// ends a name in its slot.

bool IsNameCharacter(char16_t c);
// Every character of the text is a name character.
bool IsNameText(const QString& text);
// The bytes of a name; a character outside the code page becomes '?'.
QByteArray NameBytes(const QString& text);
QString NameText(const QByteArray& bytes);
