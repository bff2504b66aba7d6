#pragma once

// The text files of a version-5 archive folder, written at test time.
