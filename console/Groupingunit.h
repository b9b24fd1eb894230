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
