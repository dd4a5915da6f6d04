#pragma once
// What the program says about itself: the usage that `dravo --help` prints
// and the help window shows, the licence the about window names.

// The usage, ending in a line feed.
extern const char kDravoUsage[];
// The licence of the program, as its package's copyright file states it.
extern const char kDravoLicence[];
