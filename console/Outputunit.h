#pragma once
// Routing on the Video Switching page, output side, and the reclockers.
// Free functions over MatrixForm; o is an output 0 to 15.

// Selects o for routing: its button yellow, its routed input highlighted,
// the input buttons enabled by the group rule. Sends nothing.
void SelectOutput(int o);

// Every pending output becomes committed locally. Sends nothing.
void CommitPendingRoutes();

// "TAKE 1", also when nothing is pending, then CommitPendingRoutes. False,
// and nothing committed, when the command was given up.
bool TakeRoutes();

// Clears the output selection, sends "TAKE 0" when an output is pending and
// reverts every pending output to its committed input. False, and the
// pending routes kept, when the command was given up.
bool CancelPendingRoutes();

// A pending preview ends as its Cancel ends it, then CancelPendingRoutes,
// both under the Busy that the caller holds. False when "TAKE 0" was given
// up.
bool CancelPreviewAndRoutes();

// Takes the reclocker box of o into ReclockerOn[o] and sends "RCLOCK"; a
// given-up command puts the box back.
void ApplyReclockBox(int o);

// "CLEAR": every output unrouted and committed, then the rows redrawn.
void ClearAllRoutes();
