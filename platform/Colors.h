#pragma once
// The colour names the windows use for state (red, green, blue values).
#include <QColor>

inline const QColor clBtnFace{240, 240, 240};
inline const QColor clYellow{255, 255, 0};
inline const QColor clRed{255, 0, 0};
inline const QColor clLime{0, 255, 0};
inline const QColor clAqua{0, 255, 255};
inline const QColor clBlack{0, 0, 0};
inline const QColor clWhite{255, 255, 255};
inline const QColor clGreen{0, 128, 0};
inline const QColor clBlue{0, 0, 255};
inline const QColor clSilver{192, 192, 192};
