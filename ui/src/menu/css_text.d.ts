// A style sheet bundled as its text (the Journal's plots bring their library's own).
declare module '*.css' {
  const text: string;
  export default text;
}
