// deck
#pragma once
