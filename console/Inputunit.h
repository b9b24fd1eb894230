#pragma once
// Routing on the Video Switching page, input side. i is an input 0 to 15.

// Changes the route of the selected output to input i, or withdraws its
// pending route, and tells the switcher. Nothing without a selected output.
void SelectInput(int i);
