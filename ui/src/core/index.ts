export { initCore, coreModuleBytes, CORE_MODULE_NAME } from './init_core.ts';
export { WasmGesture, GestureEvent, GesturePhase } from './wasm_gesture.ts';
export { WasmMotion } from './wasm_motion.ts';
export { WasmSchedule } from './wasm_schedule.ts';
export { StrikeMark, strikeKind, type StrikeKind } from './strike_marks.ts';
