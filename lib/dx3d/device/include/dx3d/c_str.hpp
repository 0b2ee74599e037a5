#pragma once
// The layer's own owned text, used for the names of meshes, textures and devices.

class c_str {
public:
    c_str() = default;
    ~c_str() { free(); }
    c_str(const c_str&) = delete;
    c_str& operator=(const c_str&) = delete;

    // Copies the text into a new zeroed buffer of its length + 1.
    void assign(const char* text);
    void free();
    // The text; an empty c_str is fatal "string is not initialised".
    const char* get() const;
    bool empty() const { return status == 0; }

    char* text = nullptr;
    int status = 0; // 0 empty, 1 holds a buffer
    int size = 0;   // buffer size including the terminating zero
};
