// The chain tests' read-out of OptionDesk's test build: what the dialog's
// boxes show and a person's click on one of its controls, for a test that
// runs the program as the quote board starts it.
#pragma once

namespace optiondesk {

class CalcForm;

// Polls "<program folder>/optiondesk.cmd" on the UI thread (the file is
// taken and removed). Commands, one a line:
//   "boxes <n>"       writes "<program folder>/optiondesk.boxes": "<n>" then
//                     " <id>=<text>" for every edit and drop-down list as
//                     shown (blanks as '_'), then " validdays=<0|1>" and
//                     " pid=<the program's process id>";
//   "click <id>"      a left click at the control's centre through the
//                     window layer's input; "close" one on the caption's
//                     close box;
//   "png <n> <path>"  the form as presented on screen, saved as PNG; "<n>"
//                     is written to "<program folder>/optiondesk.png" after.
void StartChainReadout(CalcForm& form);

}  // namespace optiondesk
