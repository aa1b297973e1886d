// The print command: vectors and expressions as lines or as a paged listing in columns.
#pragma once

struct WordList;

void com_print(WordList *words);
