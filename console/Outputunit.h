#pragma once
// Routing on the Video Switching page, output side, and the reclockers.
// Free functions over MatrixForm; o is an output 0 to 15.

// Selects o for routing: its button yellow, its routed input highlighted,
// the input buttons enabled by the group rule. Sends nothing.
void SelectOutput(int o);

// Every pending output becomes committed locally. Sends nothing.
void CommitPendingRoutes();

// "TAKE 1", also when nothing is pending, then CommitPendingRoutes.
void TakeRoutes();

// Clears the output selection, reverts every pending output to its
// committed input and sends "TAKE 0" when one was pending.
void CancelPendingRoutes();

// Takes the reclocker box of o into ReclockerOn[o] and sends "RCLOCK".
void ApplyReclockBox(int o);

// "CLEAR": every output unrouted and committed, then the rows redrawn.
void ClearAllRoutes();
