#pragma once

// Hands the memory the program no longer uses back to the system (after a large import, say). Where
// the system has no such call it does nothing.
void ReleaseUnusedMemory();
