// codes
#pragma once
