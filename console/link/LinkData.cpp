/*
 * Defines the one LinkData object shared by all the link's units.
 */
#include "link/LinkData.h"

LinkData Link;
