#pragma once

// Allows reassignment, then registers the message accessor and the router, both
// created on first lookup.
void setupLocator();
