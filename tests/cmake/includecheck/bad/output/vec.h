// vectors
#pragma once
