// frame
#pragma once
