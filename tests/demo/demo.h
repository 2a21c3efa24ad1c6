// The demonstration program: identifiers shared by its code, its resources
// and the tests that drive it.
#pragma once

#define ID_DEMO 1          // frame resources: menu, accelerator table
#define ID_LIST 3
#define ID_TOOLBAR 4
#define ID_STATUSBAR 5
#define ID_PANE 2
#define DLG_DEMO 100
#define BMP_PICTURE 10

#define IDM_FILE 100
#define IDM_OPEN 101
#define IDM_EXIT 102
#define IDM_ACTIONS 200
#define IDM_COUNT 201
#define IDM_DIALOG 202
#define IDM_SHADOW 203
#define IDM_BEEP 204
#define IDM_STRESS 205
#define IDM_REFUSEDROPS 206
#define IDM_ASK 207
#define IDM_HELPMENU 300
#define IDM_HELPINDEX 301

// Dialog items.
#define DI_NAME 101
#define DI_BROWSE 102
#define DI_CHECK 103
#define DI_RADIO1 104
#define DI_RADIO2 105
#define DI_CHOICES 106
#define DI_NOTES 107
#define DI_PICTURE 108
#define DI_GROUP 109
#define DI_LABEL 110
#define DI_HELP 998

// Private messages.
#define UM_RESULT (WM_USER + 1)      // from the worker: mp1 = n
#define UM_WORKDONE (WM_USER + 2)    // from the worker: mp1 = mismatches
#define UM_LISTBUTTON2 (WM_USER + 3) // from the subclassed list
#define UM_REPAINT (WM_USER + 4)     // from the stress worker: paint the toolbar now
#define UM_ASKED (WM_USER + 5)       // from the asking worker: mp1 = the box's answer

// Geometry (pixels) the tests rely on.
#define TOOLBAR_HEIGHT 32
#define STATUS_HEIGHT 24
#define TOOL_BEEP_X 5     // toolbar button 1: IDM_BEEP
#define TOOL_COUNT_X 39   // toolbar button 2: IDM_COUNT
#define STRESS_TEXTS 10000
