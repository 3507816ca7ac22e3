// What a screen reader calls the password, source and output boxes and the
// two Browse buttons, in every window that has them (the cipher windows and
// the XOR window): each label names its box, and the buttons say what they
// browse for while their captions stay "Browse...".
#pragma once

#include "platform/forms/Controls.h"

namespace morvane {

inline void NameFileBoxes(TLabel* password, TEdit* passwordBox, TLabel* source, TEdit* sourceBox, TLabel* output,
                          TEdit* outputBox, TButton* browseSource, TButton* browseOutput) {
    password->setBuddy(passwordBox);
    source->setBuddy(sourceBox);
    output->setBuddy(outputBox);
    browseSource->setAccessibleName("Browse for the source file");
    browseOutput->setAccessibleName("Browse for the output file");
}

}  // namespace morvane
