#!/usr/bin/env python3
"""Writes forms/MatrixForm.ui, the console's main window.

The window has families of like controls (16 input and output buttons,
48 name editors, 8 preset buttons ...); this script lays them out and binds
their events by name. This script is the form's source: change the form
here, regenerate it and review the diff.

    tools/gen_matrixform.py forms/MatrixForm.ui
"""
import sys
import xml.etree.ElementTree as ET

FORM = "MatrixForm"
connections = []  # (sender, signal, slot)
tabstops = []


# ---- XML helpers ----------------------------------------------------------

def prop(el, name, kind, value, **attrs):
    p = ET.SubElement(el, "property", name=name, **attrs)
    if kind == "rect":
        r = ET.SubElement(p, "rect")
        for tag, v in zip(("x", "y", "width", "height"), value):
            ET.SubElement(r, tag).text = str(v)
    elif kind == "size":
        s = ET.SubElement(p, "size")
        ET.SubElement(s, "width").text = str(value[0])
        ET.SubElement(s, "height").text = str(value[1])
    elif kind == "color":
        c = ET.SubElement(p, "color")
        for tag, v in zip(("red", "green", "blue"), value):
            ET.SubElement(c, tag).text = str(v)
    elif kind == "font":
        f = ET.SubElement(p, "font")
        family, size, bold = value
        if family:
            ET.SubElement(f, "family").text = family
        ET.SubElement(f, "pointsize").text = str(size)
        if bold:
            ET.SubElement(f, "bold").text = "true"
    elif kind == "stringlist":
        # Not translatable, so uic sets the items in .ui order, before the
        # item index that follows them.
        sl = ET.SubElement(p, "stringlist", notr="true")
        for s in value:
            ET.SubElement(sl, "string").text = s
    elif kind == "bool":
        ET.SubElement(p, "bool").text = "true" if value else "false"
    elif kind == "pixmap":
        ET.SubElement(p, "pixmap", resource="MatrixForm.qrc").text = value
    else:  # string, number, set, enum
        e = ET.SubElement(p, kind)
        e.text = str(value)
        if kind == "string" and value == "":
            e.text = None
    return p


def widget(parent, cls, name, geom=None, **props):
    w = ET.SubElement(parent, "widget", {"class": cls, "name": name})
    if geom is not None:
        prop(w, "geometry", "rect", geom)
    for key, value in props.items():
        if key == "text" or key == "title" or key == "windowTitle" or key == "styleSheet":
            prop(w, key, "string", value)
        elif key in ("enabled", "checked", "visible", "readOnly", "checkable", "flat"):
            prop(w, key, "bool", value)
        elif key in ("maxLength", "currentIndex", "itemIndex", "rows"):
            prop(w, key, "number", value)
        elif key == "alignment":
            prop(w, key, "set", value)
        elif key == "color":
            prop(w, key, "color", value)
        elif key == "items":
            prop(w, key, "stringlist", value)
        elif key == "font":
            prop(w, key, "font", value)
        elif key == "pixmap":
            prop(w, key, "pixmap", value)
        elif key == "focusPolicy":
            prop(w, key, "enum", value)
        else:
            raise KeyError(key)
    return w


def page(tabs, name, title):
    w = ET.SubElement(tabs, "widget", {"class": "QWidget", "name": name})
    a = ET.SubElement(w, "attribute", name="title")
    ET.SubElement(a, "string").text = title
    return w


def action(form, name, text, checkable=False, checked=False, enabled=True):
    a = ET.SubElement(form, "action", name=name)
    if checkable:
        prop(a, "checkable", "bool", True)
    if checked:
        prop(a, "checked", "bool", True)
    if not enabled:
        prop(a, "enabled", "bool", False)
    prop(a, "text", "string", text)
    return a


def bind(sender, signal, slot):
    connections.append((sender, signal, slot))


def click(sender, slot=None):
    bind(sender, "clicked()", (slot or sender + "Click") + "()")


BTN_FACE = (240, 240, 240)
AQUA = (0, 255, 255)


def color_button(parent, name, geom, caption):
    widget(parent, "TzColorBtn", name, geom, text=caption, color=BTN_FACE)
    click(name)


# ---- The window -----------------------------------------------------------

ui = ET.Element("ui", version="4.0")
ET.SubElement(ui, "class").text = FORM
form = widget(ui, "QMainWindow", FORM, (0, 0, 735, 551),
              windowTitle="Delvo Quorin, LLC :- VX Control SDI (8 x 8)",
              font=("MS Sans Serif", 8, False))
central = widget(form, "QWidget", "centralwidget")

pages = widget(central, "TPageControl", "MainPageControl", (0, 0, 735, 510), currentIndex=0)
bind("MainPageControl", "Change()", "MainPageControlChange()")

# -- Video Switching --------------------------------------------------------
control = page(pages, "ControlTabSheet", "Video Switching")

box = widget(control, "QGroupBox", "InputGroupBox", (6, 4, 594, 98), title=" Inputs ")
tabs = widget(box, "TPageControl", "InputPageControl", (8, 18, 578, 74), currentIndex=0)
tab = page(tabs, "InputTabSheet", "Input 1 - 16")
for n in range(1, 17):
    x = 6 + (n - 1) * 35
    widget(tab, "QLabel", f"InputNumberLabel{n}", (x, 2, 32, 14), text=str(n), alignment="Qt::AlignCenter")
    color_button(tab, f"InputButton{n}", (x, 16, 32, 26), str(n))

box = widget(control, "QGroupBox", "OutputGroupBox", (6, 106, 594, 300), title=" Outputs ")
for half in (1, 2):
    first = 1 if half == 1 else 9
    tabs = widget(box, "TPageControl", f"OutputPageControl{half}",
                  (8 + (half - 1) * 293, 18, 285, 274), currentIndex=0)
    tab = page(tabs, f"OutputTabSheet{half}", f"Output {first} - {first + 7}")
    widget(tab, "QLabel", f"VideoHeadingLabel{half}", (90, 2, 60, 14), text="Video", alignment="Qt::AlignCenter")
    widget(tab, "QLabel", f"ReclockerHeadingLabel{half}", (166, 2, 80, 14), text="Reclocker")
    for row in range(8):
        n = first + row
        y = 20 + row * 28
        color_button(tab, f"OutputButton{n}", (10, y, 66, 24), str(n))
        widget(tab, "TColorLabel", f"VideoLabel{n}", (90, y + 2, 60, 20), text="--",
               alignment="Qt::AlignCenter", color=BTN_FACE)
        widget(tab, "QCheckBox", f"ReclockerCheckBox{n}", (166, y + 2, 90, 20), text="Enable", checked=True)
        bind(f"ReclockerCheckBox{n}", "toggled(bool)", f"ReclockerCheckBox{n}Click()")

box = widget(control, "QGroupBox", "TakeGroupBox", (6, 410, 256, 60), title="")
widget(box, "TApdStatusLight", "ApdStatusLight1", (12, 24, 13, 13))
widget(box, "QPushButton", "TakeButton", (36, 16, 100, 32), text="Take")
click("TakeButton")
widget(box, "QPushButton", "CancelTakeButton", (144, 16, 100, 32), text="Cancel")
click("CancelTakeButton")
widget(control, "QPushButton", "ClearAllRoutingButton", (276, 426, 150, 32), text="Clear All Routing")
click("ClearAllRoutingButton")
widget(control, "QPushButton", "UpdateStatus", (440, 426, 150, 32), text="Read from Vextral")
click("UpdateStatus", "ReadfromVextrals1Click")

# -- Labeling ---------------------------------------------------------------
labeling = page(pages, "LabelTabSheet", "Labeling")


def name_editors(kind, caption, count, top):
    rows = count // 8
    height = 26 + (52 if rows == 1 else 102) + 6
    tabs = widget(labeling, "TPageControl", f"{kind}LabelPageControl", (6, top, 715, height), currentIndex=0)
    tab = page(tabs, f"{kind}LabelTabSheet", f"{caption} 1 - {count}")
    box = widget(tab, "QGroupBox", f"{kind}LabelGroupBox", (4, 2, 700, 52 if rows == 1 else 102), title="")
    for n in range(1, count + 1):
        row, col = divmod(n - 1, 8)
        x = 8 + col * 86
        y = 10 + row * 50
        widget(box, "QLabel", f"{kind}LabelCaption{n}", (x, y, 80, 14), text=f"{caption} {n}")
        widget(box, "TEdit", f"{kind}LabelEdit{n}", (x, y + 14, 80, 22), text=str(n), maxLength=6)
        bind(f"{kind}LabelEdit{n}", "Exit()", f"{kind}LabelEdit{n}Exit()")
        bind(f"{kind}LabelEdit{n}", "KeyPress(char)", f"{kind}LabelEdit{n}KeyPress(char)")
    if kind == "Input":
        widget(box, "QPushButton", "Button3", (8, 52, 684, 9), enabled=False, focusPolicy="Qt::NoFocus")
    return height


top = 4
for kind, caption, count in (("Input", "Input", 16), ("Output", "Output", 16),
                             ("Group", "Group", 8), ("Preset", "Preset", 8)):
    height = name_editors(kind, caption, count, top)
    widget(labeling, "QPushButton", f"Reset{kind}LabelsButton", (560, top, 160, 22),
           text=f"Reset {caption} Labels")
    click(f"Reset{kind}LabelsButton")
    top += height + 6

for n in range(1, 17):
    tabstops.append(f"InputLabelEdit{n}")
for n in range(1, 17):
    tabstops.append(f"OutputLabelEdit{n}")
for n in range(1, 9):
    tabstops.append(f"GroupLabelEdit{n}")
tabstops += ["ResetInputLabelsButton", "ResetOutputLabelsButton", "ResetGroupLabelsButton"]
for n in range(1, 9):
    tabstops.append(f"PresetLabelEdit{n}")
tabstops.append("ResetPresetLabelsButton")

# -- Grouping ---------------------------------------------------------------
grouping = page(pages, "GroupingTabSheet", "Grouping")
widget(grouping, "TColorLabel", "OutputFirstLabel", (176, 4, 260, 20), text="NEED TO SELECT OUTPUT FIRST",
       alignment="Qt::AlignCenter", color=AQUA, visible=False)
group_items = [f"Group {n} ({n})" for n in range(1, 9)]
widget(grouping, "TRadioGroup", "GroupingRadioGroup", (6, 28, 160, 226), title="Group",
       items=group_items, itemIndex=0)
bind("GroupingRadioGroup", "Click()", "GroupingRadioGroupClick()")
box = widget(grouping, "QGroupBox", "GroupBox21", (6, 260, 160, 206), title="Existing Groups", enabled=False)
for n in range(1, 9):
    widget(box, "QCheckBox", f"GroupExistCheckBox{n}", (10, 20 + (n - 1) * 22, 140, 20),
           text=f"Group {n} ({n})", enabled=False)
for kind, caption, top in (("Input", "Input", 28), ("Output", "Output", 148)):
    tabs = widget(grouping, "TPageControl", f"Grouping{kind}PageControl", (176, top, 545, 112), currentIndex=0)
    tab = page(tabs, f"Grouping{kind}TabSheet", f"{caption} 1 - 16")
    for n in range(1, 17):
        row, col = divmod(n - 1, 8)
        color_button(tab, f"Group{kind}Button{n}", (8 + col * 66, 8 + row * 38, 60, 32), str(n))
widget(grouping, "QPushButton", "GroupingRemoveButton", (176, 272, 150, 32), text="Remove Group")
click("GroupingRemoveButton")
widget(grouping, "QPushButton", "GroupingRemoveAllButton", (338, 272, 150, 32), text="Remove All Group")
click("GroupingRemoveAllButton")

# -- Sequencing -------------------------------------------------------------
sequencing = page(pages, "SequencingTabSheet", "Sequencing")
box = widget(sequencing, "QGroupBox", "PresetSeqParamGroupBox", (6, 4, 420, 340), title="Preset Sequence ")
widget(box, "QLabel", "PresetNumberHeadingLabel", (96, 20, 60, 14), text="Preset #")
widget(box, "QLabel", "DelayHeadingLabel", (164, 20, 80, 14), text="Delay (sec)")
widget(box, "TApdStatusLight", "PresetSeqApdStatusLight", (360, 48, 13, 13))
for n in range(1, 9):
    widget(box, "TColorLabel", f"PresetSeqLabel{n}", (10, 48 + (n - 1) * 34, 56, 20), text=f"Seq {n}",
           alignment="Qt::AlignCenter", color=BTN_FACE)
active = widget(box, "QGroupBox", "PresetSequenceActiveBox", (80, 34, 260, 292), title="")
for n in range(1, 9):
    y = 12 + (n - 1) * 34
    widget(active, "TEdit", f"PresetSeqEdit{n}", (14, y, 50, 22), text=str(n), maxLength=2, enabled=False)
    bind(f"PresetSeqEdit{n}", "Exit()", f"PresetSeqEdit{n}Exit()")
    widget(active, "TEdit", f"PresetDelayEdit{n}", (84, y, 60, 22), text="3", maxLength=4, enabled=False)
    bind(f"PresetDelayEdit{n}", "Exit()", f"PresetDelayEdit{n}Exit()")
    widget(active, "QCheckBox", f"PresetSeqEnableCheckBox{n}", (170, y + 1, 60, 20), text="On")
    bind(f"PresetSeqEnableCheckBox{n}", "toggled(bool)", f"PresetSeqEnableCheckBox{n}Click()")
widget(sequencing, "QPushButton", "PresetSeqStartButton", (6, 354, 100, 32), text="Start")
click("PresetSeqStartButton")
widget(sequencing, "QPushButton", "PresetSeqStopButton", (116, 354, 100, 32), text="Stop")
click("PresetSeqStopButton")

# -- Setup ------------------------------------------------------------------
setup = page(pages, "SetupTabSheet", "Setup")
widget(setup, "QCheckBox", "FrontPanelLockCheckBox", (16, 16, 220, 20), text="Front Panel Lockout")
bind("FrontPanelLockCheckBox", "toggled(bool)", "FrontPanelLockCheckBoxClick()")
box = widget(setup, "QGroupBox", "GroupBox24", (16, 48, 440, 130), title="")
ether = widget(box, "QGroupBox", "EthernetConfigGroupBox", (10, 14, 280, 104), title="Ethernet Configuration")
widget(ether, "QLabel", "IPAddressCaptionLabel", (12, 26, 100, 14), text="IP Address")
widget(ether, "TEdit", "IPAddrEdit", (12, 42, 130, 24), text="")
widget(ether, "QPushButton", "IPAddressButton", (150, 40, 120, 28), text="Change IP Address")
click("IPAddressButton")
widget(box, "TRadioGroup", "SerialModeRadioGroup", (300, 14, 128, 80), title="",
       items=["RS-232", "Ethernet"], itemIndex=0)
bind("SerialModeRadioGroup", "Click()", "SerialModeRadioGroupClick()")
widget(setup, "QPushButton", "ResetButton", (490, 56, 180, 32), text="Reset Vextral")
click("ResetButton")
widget(setup, "QPushButton", "FactoryResetButton", (490, 96, 180, 32), text="Factory Reset Vextral")
click("FactoryResetButton")
widget(setup, "QPushButton", "SetupDividerButton", (490, 140, 180, 9), enabled=False, focusPolicy="Qt::NoFocus")
widget(setup, "QPushButton", "SystemSaveButton", (490, 160, 180, 32), text="System Save")
click("SystemSaveButton")
widget(setup, "QPushButton", "SystemRecallButton", (490, 200, 180, 32), text="System Recall")
click("SystemRecallButton")
box = widget(setup, "QGroupBox", "GroupBox2", (16, 194, 220, 60), title="Vertical Switching  ")
widget(box, "QCheckBox", "VIStateCheckBox", (12, 26, 180, 20), text="Source Channel 1")
bind("VIStateCheckBox", "toggled(bool)", "VIStateCheckBoxClick()")

# -- About ------------------------------------------------------------------
about = page(pages, "AboutTabSheet", "About")
widget(about, "QLabel", "AboutTitleLabel", (20, 16, 220, 28), text="VX Control SDI", font=("", 14, True))
widget(about, "QLabel", "GuiVersionCaptionLabel", (20, 58, 120, 16), text="GUI Version :")
widget(about, "QLabel", "Version1Label", (150, 58, 90, 16), text="N/A")
widget(about, "QLabel", "FirmwareVersionCaptionLabel", (20, 80, 120, 16), text="Firmware Version :")
widget(about, "QLabel", "FirmwareVersionLabel", (150, 80, 90, 16), text="N/A")
widget(about, "QLabel", "AboutPicture", (20, 112, 220, 150), pixmap=":/forms/AboutPicture.png")
widget(about, "TAdTerminal", "AdTerminal1", (260, 16, 460, 236), rows=15, color=(0, 0, 0))
box = widget(about, "QGroupBox", "Rs232GroupBox", (260, 264, 460, 56), title="RS-232")
for k, (n, line) in enumerate(zip(range(2, 7), ("CTS", "DCD", "RXD", "TXD", "DSR"))):
    widget(box, "TApdStatusLight", f"ApdStatusLight{n}", (12 + k * 62, 27, 13, 13))
    widget(box, "QLabel", f"{line}Label", (30 + k * 62, 25, 36, 16), text=line)
widget(box, "QLabel", "ComCaptionLabel", (330, 25, 40, 16), text="COM:")
widget(box, "QLabel", "ComNumberLabel", (372, 25, 70, 16), text="None")

# -- Preset box, over the right-hand part of the pages ----------------------
box = widget(central, "QGroupBox", "PresetsGroupBox", (610, 30, 117, 440), title="Preset Save/Recall")
widget(box, "QPushButton", "PresetsSaveButton", (8, 22, 48, 26), text="Save")
click("PresetsSaveButton")
widget(box, "QPushButton", "PresetSaveCancelButton", (61, 22, 48, 26), text="Cancel", enabled=False)
click("PresetSaveCancelButton")
widget(box, "QPushButton", "PresetsRecallButton", (8, 54, 48, 26), text="Recall")
click("PresetsRecallButton")
widget(box, "QPushButton", "PresetRecallCancelButton", (61, 54, 48, 26), text="Cancel", enabled=False)
click("PresetRecallCancelButton")
widget(box, "QPushButton", "PresetRecallConfirmButton", (8, 86, 101, 26), text="Confirm", enabled=False)
click("PresetRecallConfirmButton")
tabs = widget(box, "TPageControl", "PresetsPageControl", (8, 120, 101, 312), currentIndex=0)
tab = page(tabs, "PresetsTabSheet1_16", "1 - 8")
for n in range(1, 9):
    color_button(tab, f"PresetButton{n}", (10, 6 + (n - 1) * 34, 76, 28), str(n))

# -- Menus and status bar ---------------------------------------------------
menubar = widget(form, "QMenuBar", "MainMenu1", (0, 0, 735, 22))
file_menu = widget(menubar, "QMenu", "File1", title="File")
for name in ("OpenConfigurationFile1", "SaveConfigurationtoFile1"):
    ET.SubElement(file_menu, "addaction", name=name)
ET.SubElement(file_menu, "addaction", name="separator")
ET.SubElement(file_menu, "addaction", name="Exit1")

serial_menu = widget(menubar, "QMenu", "Search1", title="Serial Port")
open_com = widget(serial_menu, "QMenu", "OpenCOM1", title="Open COM")
for n in range(1, 5):
    ET.SubElement(open_com, "addaction", name=f"COM{n}1")
settings = widget(serial_menu, "QMenu", "SettingsAdvusersonly1", title="Settings (Adv users only)", enabled=False)
baud = widget(settings, "QMenu", "Baud1", title="Baud")
for name in ("Default1", "separator", "N192001", "N384001", "N576001"):
    ET.SubElement(baud, "addaction", name=name)
parity = widget(settings, "QMenu", "Parity1", title="Parity")
for name in ("None1", "Odd1", "Even1", "Mark1", "Space1"):
    ET.SubElement(parity, "addaction", name=name)
ET.SubElement(settings, "addaction", name="Baud1")
ET.SubElement(settings, "addaction", name="Parity1")
for name in ("OpenCOM1", "SettingsAdvusersonly1", "SearchForVextral1", "ReadfromVextrals1", "separator",
             "DisconnectSerialCommunication1"):
    ET.SubElement(serial_menu, "addaction", name=name)

for name in ("File1", "Search1", "About1"):
    ET.SubElement(menubar, "addaction", name=name)

status = widget(form, "TStatusBar", "MainStatusBar")
for size_name in ("minimumSize", "maximumSize"):
    prop(status, size_name, "size", (0, 19) if size_name == "minimumSize" else (16777215, 19))

action(form, "OpenConfigurationFile1", "Open Configuration File")
action(form, "SaveConfigurationtoFile1", "Save Configuration to File")
action(form, "Exit1", "Exit")
for n in range(1, 5):
    action(form, f"COM{n}1", f"COM{n}", checkable=True, checked=(n == 1))
    bind(f"COM{n}1", "triggered()", f"COM{n}1Click()")
action(form, "Default1", "Default", checkable=True, checked=True)
for rate in ("19200", "38400", "57600"):
    action(form, f"N{rate}1", rate, checkable=True)
    bind(f"N{rate}1", "triggered()", f"N{rate}1Click()")
for name, text in (("None1", "None"), ("Odd1", "Odd"), ("Even1", "Even"), ("Mark1", "Mark"), ("Space1", "Space")):
    action(form, name, text, checkable=True, checked=(name == "None1"))
action(form, "SearchForVextral1", "Connect to Vextral SDI")
action(form, "ReadfromVextrals1", "Read from Vextral", enabled=False)
action(form, "DisconnectSerialCommunication1", "Disconnect Serial Communication")
action(form, "About1", "About")
bind("OpenConfigurationFile1", "triggered()", "OpenConfigurationFile1Click()")
bind("SaveConfigurationtoFile1", "triggered()", "SaveConfigurationtoFile1Click()")
bind("Exit1", "triggered()", "Exit1Click()")
bind("SearchForVextral1", "triggered()", "SearchAllClick()")
bind("ReadfromVextrals1", "triggered()", "ReadfromVextrals1Click()")
bind("DisconnectSerialCommunication1", "triggered()", "DisconnectSerialCommunication1Click()")
bind("About1", "triggered()", "About1Click()")

# ---- Custom widgets, tab order, resources, connections, slots -------------
customs = ET.SubElement(ui, "customwidgets")
for cls, base, header, container, signals in (
        ("TzColorBtn", "QPushButton", "TzColorBtn.h", False, []),
        ("TColorLabel", "QLabel", "TColorLabel.h", False, []),
        ("TRadioGroup", "QGroupBox", "TRadioGroup.h", False, ["Click()"]),
        ("TPageControl", "QTabWidget", "TPageControl.h", True, ["Change()"]),
        ("TStatusBar", "QStatusBar", "TStatusBar.h", False, []),
        ("TApdStatusLight", "QWidget", "TApdStatusLight.h", False, []),
        ("TAdTerminal", "QWidget", "TAdTerminal.h", False, []),
        ("TEdit", "QLineEdit", "TEdit.h", False, ["Exit()", "KeyPress(char)"])):
    c = ET.SubElement(customs, "customwidget")
    ET.SubElement(c, "class").text = cls
    ET.SubElement(c, "extends").text = base
    ET.SubElement(c, "header").text = header
    if container:
        ET.SubElement(c, "container").text = "1"
    if signals:
        s = ET.SubElement(c, "slots")
        for sig in signals:
            ET.SubElement(s, "signal").text = sig

ts = ET.SubElement(ui, "tabstops")
for name in tabstops:
    ET.SubElement(ts, "tabstop").text = name

res = ET.SubElement(ui, "resources")
ET.SubElement(res, "include", location="MatrixForm.qrc")

conns = ET.SubElement(ui, "connections")
for sender, signal, slot in connections:
    c = ET.SubElement(conns, "connection")
    ET.SubElement(c, "sender").text = sender
    ET.SubElement(c, "signal").text = signal
    ET.SubElement(c, "receiver").text = FORM
    ET.SubElement(c, "slot").text = slot

slots = ET.SubElement(ui, "slots")
seen = set()
for _, _, slot in connections:
    if slot not in seen:
        seen.add(slot)
        ET.SubElement(slots, "slot").text = slot

ET.indent(ui, space=" ")
if len(sys.argv) != 2:
    sys.exit("usage: gen_matrixform.py OUTPUT.ui")
with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
    f.write(ET.tostring(ui, encoding="unicode"))
    f.write("\n")
