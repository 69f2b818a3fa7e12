// At start-up: a recording that a crash, a killed process or a forced
// shutdown cut off is finalised from what it left behind ("録画中.txt",
// "Video<n>.avi" never closed, the sound buffers in the file-map folder),
// as the finalisation would have done it, before those leftovers are
// cleared away.
#pragma once

// Runs before the file-map folder is cleared, one start at a time per
// product folder (a second start waits, saying so). Moves the record of a
// recording cut off into a place of its own ("復元待ち\<k>" in the product
// and the file-map folders), delivers what can be rebuilt into the
// recording's output folder and deletes what was delivered; what could not
// be delivered (its video unreadable, the output folder full, gone or its
// path too long) stays there with its record for the next start. Does
// nothing while another recorder keeps the record open (its recording is
// alive), nor when there is no record (a standby capture is never
// recovered).
void RecoveryRun();

// Once the main window is shown: tells the user what RecoveryRun
// delivered and where, or what could not be rebuilt. Nothing when nothing
// was found.
void RecoveryReport();
