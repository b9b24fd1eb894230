#pragma once
// Finds a top-level window by its class name and, when given, its title
// (nullptr: any title). Returns nullptr when none matches.
class QWidget;

QWidget* FindWindowA(const char* className, const char* windowName);
