#pragma once
// Grouping: the eight groups of outputs and inputs on the Grouping page.
// Free functions over MatrixForm; g is a group 0 to 7, i an input and o an
// output 0 to 15.

// Empties all eight groups and shows group 1.
void ResetGroups();

// The eight existence boxes from the counts.
void ShowGroupExistence();

// Enables the group buttons usable for group g and colours its members.
void ShowGroup(int g);
void ColorGroupInputButtons(int g);
void ColorGroupOutputButtons(int g);

void EnableGroupInputButton(int i, bool on);
void EnableGroupOutputButton(int o, bool on);

// Adds input i to group g or removes it, and tells the switcher; refused
// with OutputFirstLabel while g has no output.
void ToggleGroupInput(int g, int i);

// Adds output o to group g or removes it, and tells the switcher; removing
// the last output removes the whole group.
void ToggleGroupOutput(int g, int o);

// Empties group g and sends "GCLEAR" for it; nothing for an empty group.
void RemoveGroup(int g);

// Empties every group and sends "GCLEAR" for all groups.
void RemoveAllGroups();

// Whether input i may be routed to output o: an output in a group with
// inputs takes only that group's inputs; any other output takes the inputs
// that no group with inputs holds. An output entry that names no group
// counts as in no group.
bool IsInputAllowedForOutput(int o, int i);
