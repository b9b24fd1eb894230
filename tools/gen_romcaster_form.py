#!/usr/bin/env python3
"""Writes forms/RomcasterForm.ui: the loader's main window with its menu
families (sixteen COM items, seven baud items, the colour items). This
script is the form's source: change the form here, regenerate it and review
the diff.

    tools/gen_romcaster_form.py forms/RomcasterForm.ui
"""
import sys
import xml.dom.minidom
from xml.sax.saxutils import escape

COM_ITEMS = [("COM1Menu", "COM1MenuClick"), ("COM2Menu", "COM2MenuClick")] + \
    [(f"COM3{i}", f"COM3{i}Click") for i in range(1, 7)] + \
    [("COM91", "COM91Click"), ("COM101", "COM101Click")] + \
    [(f"COM1{i}1", f"COM1{i}1Click") for i in range(1, 7)]
BAUDS = [1200, 2400, 9600, 19200, 38400, 57600, 115200]
COLOURS = ["Black", "Red", "Green", "Blue", "White"]

actions = []       # (name, text, slot, extra properties)
connections = []   # (sender, signal, slot)


def action(name, text, slot, **props):
    actions.append((name, text, props))
    if slot:
        connections.append((name, "triggered()", slot))


def prop(name, kind, value):
    return f'<property name="{name}"><{kind}>{value}</{kind}></property>'


def string(name, value):
    return prop(name, "string", escape(value))


def geometry(x, y, w, h):
    return (f'<property name="geometry"><rect><x>{x}</x><y>{y}</y>'
            f'<width>{w}</width><height>{h}</height></rect></property>')


def widget(cls, name, x, y, w, h, *props, children=""):
    return (f'<widget class="{cls}" name="{name}">{geometry(x, y, w, h)}'
            + "".join(props) + children + '</widget>')


def font(family):
    # Pixel heights are set by the window's constructor: .ui fonts know points only.
    inner = f"<family>{family}</family>"
    return f'<property name="font"><font>{inner}</font></property>'


# Menus
action("ExitMenu", "Exit", "ExitMenuClick")
action("NoneMenu", "None", "NoneMenuClick")
for i, (name, slot) in enumerate(COM_ITEMS, start=1):
    action(name, f"COM{i}", slot)
action("SearchAllMenu", "Search", "SearchAllMenuClick",
       toolTip="Look for prompt defined in INI file on COM 1 and COM 2")
for b in BAUDS:
    action(f"N{b}1", str(b), f"N{b}1Click")
action("EnetDisconnect1", "Disconnect", "EnetDisconnect1Click")
action("EnetConnect1", "Connect", "EnetConnect1Click")
action("VisibleMenu", "Visible", "VisibleMenuClick", checkable=True, checked=True)
for kind in ("Back", "Text"):
    for c in COLOURS + ["Default"]:
        action(f"{kind}{c}Menu", c, f"{kind}{c}MenuClick")
action("TerminalFonts1", "Terminal Fonts...", "TerminalFonts1Click")
action("Clear1", "Clear", "Clear1Click")


def menu(name, title, items):
    body = string("title", title)
    for it in items:
        if it == "-":
            body += '<addaction name="separator"/>'
        elif isinstance(it, tuple):
            body += it[1]
        else:
            body += f'<addaction name="{it}"/>'
    return f'<widget class="QMenu" name="{name}">{body}</widget>'


def submenu(name, title, items):
    return ("sub", menu(name, title, items) + f'<addaction name="{name}"/>')


com_port = submenu("COMPortMenu", "COM Port", ["NoneMenu"] + [n for n, _ in COM_ITEMS] + ["-", "SearchAllMenu"])
baud = submenu("Baud1", "Baud", [f"N{b}1" for b in BAUDS])
config = submenu("ConfigMenu", "RS232 Config", [com_port, baud])
ethernet = submenu("Ethernet1", "Ethernet", ["EnetDisconnect1", "EnetConnect1"])
back = submenu("BackgroundColor1", "Background Color", [f"Back{c}Menu" for c in COLOURS] + ["-", "BackDefaultMenu"])
text = submenu("TextColor1", "Text Color", [f"Text{c}Menu" for c in COLOURS] + ["-", "TextDefaultMenu"])

menubar = ('<widget class="QMenuBar" name="ControllerMainMenu">' + geometry(0, 0, 527, 22)
           + menu("Communication1", "Communication", [config, ethernet])
           + menu("Terminal1", "Terminal", ["VisibleMenu", back, text, "TerminalFonts1", "Clear1"])
           + '<addaction name="ExitMenu"/><addaction name="Communication1"/><addaction name="Terminal1"/>'
           + '</widget>')

no_tab = prop("focusPolicy", "enum", "Qt::NoFocus")
hidden = prop("visible", "bool", "false")
black = '<property name="styleSheet"><string>color: rgb(0, 0, 0);</string></property>'

lights = ""
for i, cap in enumerate(["CTS", "DCD", "RXD", "TXD"]):
    x = 10 + i * 46
    lights += widget("TApdStatusLight", f"ApdStatusLight{i + 1}", x, 20, 13, 13)
    lights += widget("QLabel", f"{cap}Label", x + 16, 18, 28, 16, string("text", cap))
group = widget(
    "QGroupBox", "RS232GroupBox", 8, 74, 400, 43, string("title", "RS-232"),
    children=lights
    + widget("QLabel", "ComCaptionLabel", 196, 18, 32, 16, string("text", "COM:"))
    + widget("QLabel", "ComNumberLabel", 228, 18, 40, 16, string("text", "None"))
    + widget("QLabel", "BaudCaptionLabel", 276, 18, 34, 16, string("text", "Baud:"))
    + widget("QLabel", "ComBaudLabel", 310, 18, 50, 16, string("text", "38400"))
    + widget("QCheckBox", "ComCheckBox", 362, 18, 34, 16, string("text", "Use COM"), hidden, no_tab))

central = ('<widget class="QWidget" name="centralwidget">'
           + widget("QLabel", "Label1", 0, 2, 527, 24, string("text", "ROMCASTER"),
                    prop("alignment", "set", "Qt::AlignCenter"), font("Comic Sans MS"), black)
           + widget("QLabel", "VersionLabel", 8, 28, 200, 16, string("text", "Version : "))
           + widget("QPushButton", "UploadButton", 440, 46, 75, 25, string("text", "Upload"), hidden, no_tab)
           + widget("QPushButton", "PickButton", 8, 46, 240, 25, string("text", "Open script file to read and upload"))
           + group
           + widget("QCheckBox", "EthernetCheckBox", 420, 92, 90, 16, string("text", "Ethernet"),
                    prop("enabled", "bool", "false"), no_tab)
           + widget("TAdTerminal", "AdTerminal1", 0, 119, 527, 286, font("Courier New"))
           + '</widget>')

statusbar = '<widget class="TStatusBar" name="InfoStatusBar"/>'

action_xml = ""
for name, txt, props in actions:
    body = string("text", txt)
    for k, v in props.items():
        if isinstance(v, bool):
            body += prop(k, "bool", "true" if v else "false")
        else:
            body += string(k, v)
    action_xml += f'<action name="{name}">{body}</action>'

connections += [("ComCheckBox", "toggled(bool)", "ComCheckBoxClick"),
                ("PickButton", "clicked()", "PickButtonClick"),
                ("UploadButton", "clicked()", "UploadButtonClick")]
conn_xml = ""
slots = []
for sender, signal, slot in connections:
    conn_xml += (f'<connection><sender>{sender}</sender><signal>{signal}</signal>'
                 f'<receiver>TRomcasterForm</receiver><slot>{slot}()</slot></connection>')
    slots.append(f"{slot}()")
conn_xml += ('<connection><sender>AdTerminal1</sender><signal>KeyPress(char&amp;)</signal>'
             '<receiver>TRomcasterForm</receiver><slot>AdTerminal1KeyPress(char&amp;)</slot></connection>')
slots.append("AdTerminal1KeyPress(char&amp;)")

custom = ""
for cls, base, header in [("TApdStatusLight", "QWidget", "TApdStatusLight.h"),
                          ("TAdTerminal", "QWidget", "TAdTerminal.h"),
                          ("TStatusBar", "QStatusBar", "TStatusBar.h")]:
    custom += (f"<customwidget><class>{cls}</class><extends>{base}</extends>"
               f"<header>{header}</header></customwidget>")

ui = ('<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0"><class>TRomcasterForm</class>'
      '<widget class="QMainWindow" name="TRomcasterForm">' + geometry(0, 0, 527, 447)
      + string("windowTitle", "Quorin Research Inc. :- Romcaster")
      + font("MS Sans Serif")
      + central + menubar + statusbar + action_xml + '</widget>'
      + f'<customwidgets>{custom}</customwidgets><resources/><connections>{conn_xml}</connections>'
      + '<slots>' + "".join(f"<slot>{s}</slot>" for s in slots) + '</slots></ui>\n')

if len(sys.argv) != 2:
    sys.exit("usage: gen_romcaster_form.py OUTPUT.ui")
with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
    f.write(xml.dom.minidom.parseString(ui).toprettyxml(indent=" "))
