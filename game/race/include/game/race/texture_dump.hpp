#pragma once
// The developer's texture dump (tweak mode 1 and the F key, from the car dynamics step):
// in hi-colour mode TEXTURE.TXT in the current folder, one line per used texture (name,
// size, width x height x 3 bytes) and the total; in palette mode PICTURE.PCX of the
// accumulator texture. A used texture without a name is fatal.
void debug_dump_textures();
