#pragma once

// Paradox tables written at test time through pxlib's writer.
