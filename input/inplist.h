// The commands that work on whole decks: listing of the current circuit's deck in its forms,
// edit in an outside editor, and source of deck and command files.
#pragma once
#include <cstdio>
#include <string>

struct DeckCard;
struct WordList;

enum ListingKind : int { LIST_LOGICAL = 1, LIST_PHYSICAL = 2, LIST_DECK = 3 };

void com_listing(WordList *args);
// Lists a card chain and then the option cards; to the output stream through the paged writer.
void inp_list(FILE *stream, DeckCard *deck, DeckCard *optionCards, int kind);
std::string inp_list_text(const char *text);  // a card's text as a listing shows it

void com_edit(WordList *args);
int inp_run_editor(const char *fileName);  // nonzero when the editor ended well

void com_source(WordList *args);
void inp_source_file(const char *name);
