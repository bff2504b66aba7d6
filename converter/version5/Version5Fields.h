#pragma once

// The field descriptions, required fields, pick lists and layout of a
// version-5 archive folder, taken into a new archive.
