// Resource and control numbers of the Windows window. The dialog templates are in
// nahtstein.rc; the pages use the same numbers as the layout tool has always used.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDI_NAHTSTEIN 128
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDM_ABOUTBOX 0x0010

#define IDD_PROP_DEL 131
#define IDD_PROP_VERB 133
#define IDD_PROP_MOVE 132

// Buttons every page has besides "OK" (IDOK) and "Abbrechen" (IDCANCEL).
#define IDC_APPLY 1061
#define IDC_MARKER_DEF 1117

// Verschieben
#define IDC_MOVE_GLEISE 1034
#define IDC_MOVE_IMMOS 1035
#define IDC_MOVE_X 1036
#define IDC_MOVE_Y 1037
#define IDC_MOVE_Z 1038
#define IDC_MOVE_KAMERAS 1056
#define IDC_MOVE_ZSET 1074

// Löschen
#define IDC_DEL_GLEISE 1039
#define IDC_DEL_IMMOS 1040
#define IDC_DEL_XMIN 1041
#define IDC_DEL_YMIN 1042
#define IDC_DEL_ZMIN 1043
#define IDC_DEL_ROLLS 1044
#define IDC_DEL_XMAX 1045
#define IDC_DEL_YMAX 1046
#define IDC_DEL_ZMAX 1047
#define IDC_DEL_INSIDE 1067
#define IDC_DEL_OUTSIDE 1068
#define IDC_DEL_STRAND 1077
#define IDB_DEL_INSIDE 139
#define IDB_DEL_OUTSIDE 140

// Marker definieren
#define IDD_MARKER 144
#define IDC_MARKER_MODE 1113
#define IDC_MARKER_START 1114
#define IDC_MARKER_END 1115
#define IDC_MARKER_RESET 1116

// Verbinden
#define IDC_VERB_ANLAGE1 1001
#define IDC_VERB_ANLAGE2 1002
#define IDC_VERB_BROWSE1 1003
#define IDC_VERB_BROWSE2 1004
#define IDC_VERB_DIREKT 1005
#define IDC_VERB_DOPPELTE 1123
