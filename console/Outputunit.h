#pragma once
// Routing on the Video Switching page, output side, and the reclockers.
// Free functions over MatrixForm; o is an output 0 to 15.

// Clears the output selection, reverts every pending output to its
// committed input and sends "TAKE 0" when one was pending.
void CancelPendingRoutes();
