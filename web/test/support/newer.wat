;; A module that uses what the page's oldest browsers lack: bulk memory, which Safari has from
;; 15.1, and SIMD, from 16.4. The page's module may use neither.
(module
  (memory 1)
  (func (export "clear")
    (memory.fill (i32.const 0) (i32.const 0) (i32.const 16)))
  (func (export "first") (result i32)
    (i32x4.extract_lane 0 (v128.const i32x4 1 2 3 4))))
