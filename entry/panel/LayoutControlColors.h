#pragma once

class QWidget;
class TLayoutColor;

// Labels, edits, lookup combo boxes, check boxes and group boxes take the
// background Color and the text colour FontColor; other controls keep theirs.
// The control keeps its height. clNone and clDefault change nothing.
void SetLayoutControlColors(QWidget& Control, const TLayoutColor& Color,
                            const TLayoutColor& FontColor);
// The same for any control: the read-only look of bound controls, which
// combo boxes take too.
void ApplyLayoutControlColors(QWidget& Control, const TLayoutColor& Color,
                              const TLayoutColor& FontColor);
