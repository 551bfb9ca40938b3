// What every program of the suite registers before its first window: the framework's dialog
// templates and images (message boxes, busy window, calculator, pick list, browser), the log-in,
// About and user dialogs, the message box as the sink of errors, the folder aliases. Each
// program's start-up calls it, and the program tests start through it too, so a dialog a
// program would lack fails in its tests as on the user's screen.
#pragma once

void Program_RegisterResources();
