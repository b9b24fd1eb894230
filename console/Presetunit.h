#pragma once
// Presets: the eight stored states of the "Preset Save/Recall" box and the
// two small operations the preset sequence uses. Free functions over
// MatrixForm; a preset is 0 to 7 unless said.
#include <cstdint>

// Empties all eight presets and their groupings; hides the preset page.
void ResetPresets();

// The eight preset buttons all enabled (save mode), or those of the used
// presets only (recall mode).
void EnableAllPresetButtons();
void EnableUsedPresetButtons();

// A preset button: saves into the preset (saving) or previews it.
void PresetButtonAction(int32_t preset, bool saving);

// Loads the preset into the window. preview 1: every output pending and
// nothing sent, until Confirm or Cancel. preview 0 (direct): "RPRST n 0",
// then a pending preview is ended as its Cancel ends it, every output
// committed and one "RCLOCK" per output sent. False when the switcher never
// got "RPRST": nothing changed. A given-up "RCLOCK" ends the lines, and
// Comport.CommandGivenUp then tells.
bool RecallPreset(int32_t preset, uint8_t preview);

// Whether the preset with the 1-based number holds a state.
bool IsPresetNumberUsed(int32_t number);

// The label of step 0..7 lime, the other sequence labels plain.
void HighlightSequenceStep(int32_t step);
