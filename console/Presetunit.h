#pragma once
// Presets: the eight stored states in the "Preset Save/Recall" box, and the
// preset sequence of the Sequencing page. Free functions over MatrixForm.

// Empties all eight presets and their groupings; hides the preset page.
void ResetPresets();
